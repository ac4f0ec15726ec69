/*
 * Runs an exec session on the slave side of a pseudo-terminal and checks the size messages that
 * reach the fake platform. The session has its own thread, while the test waits for the first
 * size, resizes through the master side and waits for the second. It then closes the connection
 * and joins the thread before it compares the complete log.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "stream/exec_session.hpp"
#include "support/fake_platform.hpp"
#include "tty/terminal_state.hpp"
#include "ws/safe_conn.hpp"
#include "ws/url.hpp"

// The console's size as a pseudo-terminal gives it and changes it.

namespace {

using namespace std::chrono_literals;
using support::WsSession;

class ExecConsole : public ::testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  support::FakePlatform platform;
};

TEST_F(ExecConsole, SizeGoesFirstAndOnEachChange) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 40;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  platform.Streams().Stream("/tty", [](WsSession& s) {
    while (s.Read()) {
    }
  });
  ws::RoundTripResult dialed = ws::RoundTrip(ws::ParseURL("ws://127.0.0.1:" + std::to_string(platform.Port()) + "/tty").value);
  ASSERT_FALSE(dialed.err);
  tty::TerminalState state;
  state.StdInFd = slave;
  state.StdOutFd = slave;
  vandrel::Error err;
  std::thread session(
      [&] { err = stream::wsCallback(dialed.conn, {slave, slave, slave, {10s, 10s, 20ms}, tty::SizeReader(state), {}}); });
  auto sizes = [](const support::WsLog& log) {
    std::vector<std::string> found;
    for (const auto& m : log.messages) {
      // Sizes travel in binary messages (opcode 2) whose first byte is the channel, 4; the JSON
      // follows it.
      if (m.opcode == 2 && !m.payload.empty() && m.payload[0] == 4) found.push_back(m.payload.substr(1));
    }
    return found;
  };
  EXPECT_TRUE(platform.Streams().WaitFor(0, [&](const support::WsLog& log) { return sizes(log).size() == 1; }));
  // Leaves time for an unchanged size to be sent again, which the exact comparison at the end
  // would catch.
  std::this_thread::sleep_for(100ms);
  size.ws_col = 120;
  size.ws_row = 30;
  ioctl(master, TIOCSWINSZ, &size);
  EXPECT_TRUE(platform.Streams().WaitFor(0, [&](const support::WsLog& log) { return sizes(log).size() == 2; }));
  std::this_thread::sleep_for(100ms);
  // The handler reads until the connection ends, so closing it here is what lets the session
  // return and the join finish.
  dialed.close();
  session.join();
  support::WsLog log = platform.Streams().WaitForEnd(0);
  EXPECT_EQ(sizes(log), (std::vector<std::string>{"{\"Width\":100,\"Height\":40}", "{\"Width\":120,\"Height\":30}"}));
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages.front().payload, "\x04{\"Width\":100,\"Height\":40}");
  close(master);
  close(slave);
}

}  // namespace
