#include "stream/exec_session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>

#include <thread>

#include "stream/address.hpp"
#include "support/exec_stream.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "tty/terminal_state.hpp"
#include "ws/errors.hpp"

namespace {

using namespace std::chrono_literals;
using support::WsSession;

// The session's three standard streams as pipes the test holds the other ends of.
struct Pipes {
  int in[2], out[2], err[2];
  Pipes() {
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) ADD_FAILURE();
  }
  // The session has joined its input task when it returns, so every end can be closed.
  ~Pipes() {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  void CloseInput() {
    close(in[1]);
    in[1] = -1;
  }
  // Everything written to a stream once the session's side is closed.
  static std::string Drain(int& writeEnd, int readEnd) {
    close(writeEnd);
    writeEnd = -1;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    return text;
  }
};

class ExecSession : public ::testing::Test {
 protected:
  void SetUp() override { platform_.Start(); }
  void TearDown() override { platform_.Stop(); }

  vandrel::Error Run(const std::string& path, Pipes& pipes, stream::ExecTiming timing = Fast()) {
    ws::RoundTripResult dialed = ws::RoundTrip(ws::ParseURL("ws://127.0.0.1:" + std::to_string(platform_.Port()) + path).value);
    EXPECT_FALSE(dialed.err) << dialed.err.Message();
    if (dialed.err) return dialed.err;
    vandrel::Error err = stream::wsCallback(dialed.conn, {pipes.in[0], pipes.out[1], pipes.err[1], timing, {}, {}});
    dialed.close();
    return err;
  }
  static stream::ExecTiming Fast() { return {std::chrono::milliseconds(150), std::chrono::milliseconds(400), 20ms}; }

  support::FakePlatform platform_;
};

TEST(StreamAddress, ChangesOnlyTheScheme) {
  EXPECT_EQ(stream::StreamAddress("http://127.0.0.1:9/v1", "/ws/exec/abc"), "ws://127.0.0.1:9/v1/ws/exec/abc");
  EXPECT_EQ(stream::StreamAddress("https://api.example.com/v1", "/ws/x"), "wss://api.example.com/v1/ws/x");
  EXPECT_EQ(stream::StreamAddress("https://http.example.com/http/v1", "/ws/x"), "wss://http.example.com/http/v1/ws/x");
  EXPECT_EQ(stream::StreamAddress("HTTP://h/v1", "/ws/x"), "ws://h/v1/ws/x");
  EXPECT_EQ(stream::StreamAddress("ftp://h/v1", "/ws/x"), "ftp://h/v1/ws/x");
}

TEST_F(ExecSession, RelaysInputAndOutputThenClosesAfterTheEndOfInput) {
  support::TempDir dir;
  platform_.Streams().Stream("/x", support::ExecStream({"sh", "-c", "echo done >&2; cat"}, dir.Path()));
  Pipes pipes;
  std::string input;
  for (int i = 0; input.size() < 10000; ++i) input += std::to_string(i) + ",";
  input.resize(10000);
  std::thread feeder([&] {
    for (size_t done = 0; done < input.size();) done += static_cast<size_t>(write(pipes.in[1], input.data() + done, input.size() - done));
    pipes.CloseInput();
  });
  const auto start = support::Clock::now();
  vandrel::Error err = Run("/x", pipes);
  feeder.join();
  EXPECT_TRUE(ws::IsNormalEnd(err)) << err.Message();
  EXPECT_EQ(Pipes::Drain(pipes.out[1], pipes.out[0]), input);
  EXPECT_EQ(Pipes::Drain(pipes.err[1], pipes.err[0]), "done\n");

  support::WsLog log = platform_.Streams().WaitForEnd(0);
  std::string sent;
  support::Clock::time_point lastData{};
  std::vector<support::Clock::time_point> keepalives;
  for (const auto& m : log.messages) {
    if (m.opcode == 1) {
      EXPECT_EQ(m.payload, "F");
      keepalives.push_back(m.at);
      continue;
    }
    ASSERT_GE(m.payload.size(), 2u);
    ASSERT_LE(m.payload.size(), 4096u);
    EXPECT_EQ(m.payload[0], '\0');
    sent += m.payload.substr(1);
    lastData = m.at;
  }
  EXPECT_EQ(sent, input);
  ASSERT_EQ(log.closeCode, 1001);
  EXPECT_EQ(log.closeReason, "eof");
  EXPECT_GE(log.closeAt - lastData, 350ms);
  EXPECT_LE(log.closeAt - lastData, 900ms);
  ASSERT_FALSE(keepalives.empty());
  EXPECT_GE(keepalives.front() - start, 140ms);
}

TEST_F(ExecSession, PlatformFramesEndTheSession) {
  struct Case {
    const char* name;
    std::function<void(WsSession&)> script;
    std::string error;  // empty: a normal end
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {"output then close 1000",
       [](WsSession& s) {
         s.Send(2, "\x01hi");
         s.Send(2, "\x02" "er");
         s.Send(2, "\x01");
         s.Close(1000, "");
       },
       "", "hi", "er"},
      {"text message", [](WsSession& s) { s.Send(1, "x"); s.Read(); }, "Received unexpected websocket message", "", ""},
      {"unknown channel", [](WsSession& s) { s.Send(2, "\x07z"); s.Read(); }, "Unknown stream type: 7", "", ""},
      {"server error", [](WsSession& s) { s.Send(2, "\x03" "boom"); s.Read(); }, "Error from server: boom", "", ""},
      {"close 1001", [](WsSession& s) { s.Close(1001, ""); }, "", "", ""},
      {"dropped connection", [](WsSession& s) { s.Abort(); }, "", "", ""},
      {"close 4000", [](WsSession& s) { s.Close(4000, "gone"); }, "websocket closed with code 4000: gone", "", ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string path = "/case" + std::to_string(i);
    platform_.Streams().Stream(path, c.script);
    Pipes pipes;
    vandrel::Error err = Run(path, pipes);
    if (c.error.empty()) {
      EXPECT_TRUE(ws::IsNormalEnd(err)) << err.Message();
    } else {
      EXPECT_EQ(err.Message(), c.error);
      EXPECT_FALSE(ws::IsNormalEnd(err));
    }
    EXPECT_EQ(Pipes::Drain(pipes.out[1], pipes.out[0]), c.out);
    EXPECT_EQ(Pipes::Drain(pipes.err[1], pipes.err[0]), c.err);
  }
}

// The platform ends the session while standard input is still open: the input task has stopped
// by the time the session returns, so it takes nothing that is typed later.
TEST_F(ExecSession, EndsWithNoTaskLeftOnStandardInput) {
  platform_.Streams().Stream("/end", [](WsSession& s) { s.Close(1000, ""); });
  Pipes pipes;
  EXPECT_TRUE(ws::IsNormalEnd(Run("/end", pipes)));
  ASSERT_EQ(write(pipes.in[1], "late", 4), 4);
  char buffer[8];
  EXPECT_EQ(read(pipes.in[0], buffer, sizeof buffer), 4);
}

TEST_F(ExecSession, ConsoleSizeGoesFirstAndOnEachChange) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 40;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  platform_.Streams().Stream("/tty", [](WsSession& s) {
    while (s.Read()) {
    }
  });
  ws::RoundTripResult dialed = ws::RoundTrip(ws::ParseURL("ws://127.0.0.1:" + std::to_string(platform_.Port()) + "/tty").value);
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
      if (m.opcode == 2 && !m.payload.empty() && m.payload[0] == 4) found.push_back(m.payload.substr(1));
    }
    return found;
  };
  EXPECT_TRUE(platform_.Streams().WaitFor(0, [&](const support::WsLog& log) { return sizes(log).size() == 1; }));
  std::this_thread::sleep_for(100ms);
  size.ws_col = 120;
  size.ws_row = 30;
  ioctl(master, TIOCSWINSZ, &size);
  EXPECT_TRUE(platform_.Streams().WaitFor(0, [&](const support::WsLog& log) { return sizes(log).size() == 2; }));
  std::this_thread::sleep_for(100ms);
  dialed.close();
  session.join();
  support::WsLog log = platform_.Streams().WaitForEnd(0);
  EXPECT_EQ(sizes(log), (std::vector<std::string>{"{\"Width\":100,\"Height\":40}", "{\"Width\":120,\"Height\":30}"}));
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages.front().payload, "\x04{\"Width\":100,\"Height\":40}");
  close(master);
  close(slave);
}

}  // namespace
