#include <gtest/gtest.h>

#include <thread>

#include "base/socket.hpp"
#include "stream/listener.hpp"
#include "stream/port_forward_relay.hpp"
#include "stream/port_spec.hpp"
#include "support/echo_server.hpp"
#include "support/fake_platform.hpp"
#include "support/port_forward_stream.hpp"
#include "support/task_starts.hpp"
#include "support/tcp_service.hpp"

namespace {

using namespace std::chrono_literals;

TEST(ParsePortSpec, Table) {
  struct Case {
    std::optional<std::string> text;
    std::string address;
    int local, remote;
    std::string failure;
  };
  // The number of parts picks the form: one is the remote port, two are local:remote, three are
  // address:local:remote. A failure leaves every default in place, so "80:y" still reports local
  // port 0 although its first half is a number. "::1:28080:80" splits into five parts and so fails
  // like "a:b:c:d".
  const std::vector<Case> cases = {
      {std::nullopt, "127.0.0.1", 0, 0, ""},
      {"8080", "127.0.0.1", 0, 8080, ""},
      {"28080:8080", "127.0.0.1", 28080, 8080, ""},
      {"127.0.0.2:28080:80", "127.0.0.2", 28080, 80, ""},
      {"a:b:c:d", "127.0.0.1", 0, 0, "Failed to parse local port"},
      {"::1:28080:80", "127.0.0.1", 0, 0, "Failed to parse local port"},
      {"0", "127.0.0.1", 0, 0, ""},
      {"abc", "127.0.0.1", 0, 0, "Failed to remote parse port"},
      {"x:80", "127.0.0.1", 0, 0, "Failed to parse local port"},
      {"80:y", "127.0.0.1", 0, 0, "Failed to parse remote port"},
      {"", "127.0.0.1", 0, 0, "Failed to remote parse port"},
      {"99999999999", "127.0.0.1", 0, 0, "Failed to remote parse port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    stream::PortSpecResult got = stream::ParsePortSpec(c.text);
    EXPECT_EQ(got.failure, c.failure);
    // The error and the failure text go together: either both are set or neither is.
    EXPECT_EQ(static_cast<bool>(got.err), !c.failure.empty());
    EXPECT_EQ(got.spec.address, c.address);
    EXPECT_EQ(got.spec.localPort, c.local);
    EXPECT_EQ(got.spec.remotePort, c.remote);
  }
  EXPECT_EQ(stream::ParsePortSpec(std::string("abc")).err.Message(), "parsing \"abc\": invalid syntax");
  EXPECT_EQ(stream::ParsePortSpec(std::string("a:b:c:d")).err.Message(), "parsing \"a:b:c:d\": more than three parts");
}

TEST(DeviceListener, BindsAndRefusesATakenPort) {
  vandrel::Result<stream::Listener> first = stream::createDeviceListener("127.0.0.1", 0);
  ASSERT_FALSE(first.err) << first.err.Message();
  EXPECT_EQ(first.value.ip, "127.0.0.1");
  EXPECT_GT(first.value.port, 0);
  // The first listener is still open here, which is what makes its port taken; closing it earlier
  // would let this bind succeed.
  vandrel::Result<stream::Listener> taken = stream::createDeviceListener("127.0.0.1", first.value.port);
  EXPECT_TRUE(taken.err);
  // TCP ports end at 65535, so 70000 has to be refused rather than cut down to 16 bits, which
  // would give 4464.
  EXPECT_TRUE(stream::createDeviceListener("127.0.0.1", 70000).err);
  EXPECT_TRUE(stream::createDeviceListener("not an address", 0).err);
  vandrel::CloseSocket(first.value.fd);
}

// A connected local socket pair: the test's client end and the relay's end.
std::pair<vandrel::Socket, std::shared_ptr<stream::LocalConn>> LocalPair() {
  auto [client, accepted] = support::LoopbackPair();
  return {client, std::make_shared<stream::LocalConn>(accepted)};
}

std::string ReadUntilEnd(vandrel::Socket fd) {
  std::string text;
  char buffer[4096];
  // Zero or a negative count ends the loop, so a failed read looks the same to the caller as the
  // peer's orderly end.
  for (long n; (n = support::ReadSome(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Whether the peer of `fd` has ended the connection already, with nothing before the end.
bool EndedAlready(vandrel::Socket fd) {
  pollfd ready{fd, POLLIN, 0};
  char byte;
  // Polling first bounds the wait, so a connection left open gives false instead of blocking the
  // read. A byte still pending makes the read return 1, which also gives false.
  return vandrel::PollSockets(&ready, 1, 1000) == 1 && support::ReadSome(fd, &byte, 1) == 0;
}

class Relay : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.Start();
    echo_.Start();
  }
  void TearDown() override {
    platform_.Stop();
    echo_.Stop();
  }
  ws::RoundTripResult Dial(const std::string& path) {
    return ws::RoundTrip(ws::ParseURL("ws://127.0.0.1:" + std::to_string(platform_.Port()) + path).value);
  }
  support::FakePlatform platform_;
  support::EchoServer echo_;
};

TEST_F(Relay, ForwardsInSmallMessagesAndEndsWithTheLocalSide) {
  platform_.Streams().Stream("/pf", support::PortForwardStream({echo_.Port(), false, false}));
  ws::RoundTripResult dialed = Dial("/pf");
  ASSERT_FALSE(dialed.err);
  auto [client, local] = LocalPair();
  // The init-capture gives the thread its own reference to the connection; a structured binding
  // cannot be captured by plain reference in C++17.
  std::thread relay(
      [&, local = local] { EXPECT_FALSE(stream::Relay(dialed.conn, dialed.close, local, 4242, "db", {50ms, {}})); });
  // 3000 bytes cannot fit in fewer than three messages of 1024. As 1024 is not a multiple of 26
  // (it leaves 10), two full messages swapped would change the text.
  std::string input(3000, '\0');
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(support::SendAll(client, input.data(), input.size()));
  std::string echoed;
  char buffer[4096];
  // TCP may hand the echo back in pieces of any size, so this counts bytes, not reads.
  while (echoed.size() < input.size()) {
    const long n = support::ReadSome(client, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    echoed.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(echoed, input);
  std::this_thread::sleep_for(150ms);  // a few keepalive periods
  // Only the sending half ends: the relay sees the end of local input, while the client can still
  // read and show that nothing followed the echo.
  vandrel::EndSending(client);
  relay.join();
  EXPECT_EQ(ReadUntilEnd(client), "");
  vandrel::CloseSocket(client);

  support::WsLog log = platform_.Streams().WaitForEnd(0);
  std::string sent;
  int keepalives = 0;
  for (const auto& m : log.messages) {
    // Opcode 1 is a WebSocket text frame. Keepalives travel as text and forwarded bytes do not, so
    // the two can be told apart without looking into the data.
    if (m.opcode == 1) {
      EXPECT_EQ(m.payload, "F");
      ++keepalives;
      continue;
    }
    EXPECT_LE(m.payload.size(), 1024u);
    sent += m.payload;
  }
  EXPECT_EQ(sent, input);
  // About three 50ms periods fit in the 150ms pause, but one is enough here, so a slow machine
  // does not fail the test.
  EXPECT_GE(keepalives, 1);
  EXPECT_TRUE(log.droppedWithoutClose);
}

TEST_F(Relay, PlatformEndingTheStreamEndsTheLocalConnection) {
  platform_.Streams().Stream("/pf", support::PortForwardStream({echo_.Port(), true, true}));
  ws::RoundTripResult dialed = Dial("/pf");
  ASSERT_FALSE(dialed.err);
  auto [client, local] = LocalPair();
  // The client never ends its own side in this test, so the relay can return only because the
  // platform ended the stream.
  std::thread relay([&, local = local] { EXPECT_FALSE(stream::Relay(dialed.conn, dialed.close, local, 4242, "db")); });
  ASSERT_TRUE(support::SendAll(client, "hello", 5));
  // The answer came as a text message and is written all the same; then the client sees the end.
  EXPECT_EQ(ReadUntilEnd(client), "hello");
  relay.join();
  vandrel::CloseSocket(client);
}

TEST_F(Relay, MessagesArrivingTogetherReachTheClientWholeAndInOrder) {
  // Many messages at once, with a ping and a fragmented message among them, then the end.
  std::string expected;
  std::vector<std::string> messages;
  for (int i = 0; i < 400; ++i) {
    // Sizes run from 1 to at most 3000 bytes and wrap: message 81 has 2998 bytes, message 82 has
    // 35. Neighbours use different letters, so a lost or swapped message shows in the comparison.
    messages.emplace_back(static_cast<size_t>(1 + i * 37 % 3000), static_cast<char>('a' + i % 26));
    expected += messages.back();
  }
  expected += "fragmented";
  platform_.Streams().Stream("/pf", [&](support::WsSession& s) {
    for (size_t i = 0; i < messages.size(); ++i) {
      // Every third message goes as text and the rest as binary; both kinds must reach the client.
      // The ping's payload is not in `expected`, so it must not leak into the data.
      s.Send(i % 3 == 0 ? 1 : 2, messages[i]);
      if (i == 200) s.Ping("p");
    }
    s.SendFragments(2, {"frag", "mented"});
    s.Close(1000, "");
  });
  ws::RoundTripResult dialed = Dial("/pf");
  ASSERT_FALSE(dialed.err);
  auto [client, local] = LocalPair();
  std::thread relay([&, local = local] { EXPECT_FALSE(stream::Relay(dialed.conn, dialed.close, local, 4242, "db")); });
  EXPECT_EQ(ReadUntilEnd(client), expected);
  vandrel::EndSending(client);
  relay.join();
  vandrel::CloseSocket(client);
}

// The remote-to-local task (the relay's first) or the keepalive cannot start: the relay returns
// the failure at once, with its client and its stream ended and the task that did start joined.
TEST_F(Relay, ATaskThatCannotStartEndsTheConnectionAtOnce) {
  for (int refused : {1, 2}) {
    SCOPED_TRACE(refused);
    // The platform lives through both rounds, so each round gets its own path, and its log is
    // found by the order of the streams: index 0 for the first, 1 for the second.
    const std::string path = "/pf" + std::to_string(refused);
    platform_.Streams().Stream(path, support::PortForwardStream({echo_.Port(), false, false}));
    ws::RoundTripResult dialed = Dial(path);
    ASSERT_FALSE(dialed.err);
    auto [client, local] = LocalPair();
    // These bytes wait in the socket before the relay starts, so the empty message log below shows
    // that none of them was forwarded.
    ASSERT_TRUE(support::SendAll(client, "unsent", 6));
    support::TaskStarts starts(refused);
    vandrel::Error err = stream::Relay(dialed.conn, dialed.close, local, 4242, "db", {50ms, {}, starts.Starter()});
    EXPECT_EQ(err.Message(), "no thread left");
    EXPECT_EQ(starts.Started(), refused - 1);
    EXPECT_EQ(starts.Ended(), starts.Started());
    EXPECT_TRUE(EndedAlready(client));
    vandrel::CloseSocket(client);
    support::WsLog log = platform_.Streams().WaitForEnd(static_cast<size_t>(refused - 1));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_TRUE(log.droppedWithoutClose);
  }
}

}  // namespace
