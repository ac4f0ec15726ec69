/*
 * Exercises the socket wrappers over real TCP connections on the loopback interface. The fixture
 * opens a listener on a port the system picks, `Connect` adds a client and its accepted end, and
 * `TearDown` closes whatever was opened. Tests that need a connection call `Connect` first,
 * wrapped in `ASSERT_NO_FATAL_FAILURE`, because a fatal assertion in a helper returns only from
 * the helper. Several tests have no explicit check for waking a blocked call: they would hang in
 * `join` if it stayed blocked.
 */
#include "base/socket.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/system_error.hpp"

namespace {

using namespace std::chrono_literals;

// Returns the byte count, 0 at the peer's end of sending, or a negative value on error. The cast
// gives one type whatever `recv` returns on the platform.
long ReceiveInto(vandrel::Socket socket, char* buffer, size_t size) {
  return static_cast<long>(::recv(socket, buffer, vandrel::SocketLength(size), 0));
}

// True only when a single `send` took the whole text. A partial send counts as failure, which is
// enough for the few bytes sent here.
bool SendText(vandrel::Socket socket, const std::string& text) {
  return ::send(socket, text.data(), vandrel::SocketLength(text.size()), vandrel::kSendFlags) ==
         static_cast<long>(text.size());
}

// A listener on a free port of 127.0.0.1, built from the seam alone as the streams build theirs.
class LoopbackSockets : public ::testing::Test {
 protected:
  void SetUp() override {
    listener_ = vandrel::OpenSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(listener_, vandrel::kNoSocket) << vandrel::SystemError("socket").Message();
    vandrel::ClaimPort(listener_);
    address_.sin_family = AF_INET;
    address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address_;
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address_), size), 0) << vandrel::SystemError("bind").Message();
    ASSERT_EQ(::listen(listener_, 4), 0);
    // The port was left at 0, so `bind` picked a free one. This writes the real port into
    // `address_`, which `Connect` and the second-listener test then use.
    ASSERT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address_), &size), 0);
    ASSERT_NE(address_.sin_port, 0);
  }
  // GoogleTest runs this even after a fatal failure in `SetUp`, so sockets that were never opened
  // must be skipped.
  void TearDown() override {
    for (vandrel::Socket socket : {client_, accepted_, listener_}) {
      if (socket != vandrel::kNoSocket) vandrel::CloseSocket(socket);
    }
  }
  void Connect() {
    client_ = vandrel::OpenSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(client_, vandrel::kNoSocket);
    // Connecting and accepting can run one after the other on one thread, because the system
    // completes the handshake into the listen backlog before `accept` is called.
    ASSERT_EQ(::connect(client_, reinterpret_cast<sockaddr*>(&address_), sizeof address_), 0)
        << vandrel::SystemError("connect").Message();
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    accepted_ = vandrel::AcceptSocket(listener_, reinterpret_cast<sockaddr*>(&peer), &size);
    ASSERT_NE(accepted_, vandrel::kNoSocket) << vandrel::SystemError("accept").Message();
    EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    vandrel::SetNoDelay(client_);
  }

  vandrel::Socket listener_ = vandrel::kNoSocket;
  vandrel::Socket client_ = vandrel::kNoSocket;
  vandrel::Socket accepted_ = vandrel::kNoSocket;
  sockaddr_in address_{};
};

TEST_F(LoopbackSockets, CarryBytesBothWaysAndAShutdownIsThePeersEnd) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  char buffer[64];
  ASSERT_TRUE(SendText(client_, "ping"));
  ASSERT_EQ(ReceiveInto(accepted_, buffer, sizeof buffer), 4);
  // The buffer isn't null-terminated, so the text is built from the length just asserted.
  EXPECT_EQ(std::string(buffer, 4), "ping");
  ASSERT_TRUE(SendText(accepted_, "pong!"));
  ASSERT_EQ(ReceiveInto(client_, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "pong!");

  // One side's end of sending leaves the other way open.
  vandrel::EndSending(client_);
  // Zero is the end of the stream: the client has finished sending, yet it can still receive
  // `late` below.
  EXPECT_EQ(ReceiveInto(accepted_, buffer, sizeof buffer), 0);
  ASSERT_TRUE(SendText(accepted_, "late"));
  EXPECT_EQ(ReceiveInto(client_, buffer, sizeof buffer), 4);

  vandrel::ShutdownSocket(accepted_);
  EXPECT_EQ(ReceiveInto(client_, buffer, sizeof buffer), 0);
}

TEST_F(LoopbackSockets, ShutdownWakesACallBlockedOnTheSameSocket) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  // Starts at 1 so that the final check passes only if the reader has stored a result of 0 or
  // less.
  long got = 1;
  std::thread reader([&] {
    char buffer[16];
    got = ReceiveInto(accepted_, buffer, sizeof buffer);
  });
  std::this_thread::sleep_for(100ms);  // the reader is in recv by now, most likely
  vandrel::ShutdownSocket(accepted_);
  // The join must come before `got` is read, as it orders the reader's write before the check.
  // Both an end of stream and an error are accepted.
  reader.join();
  EXPECT_LE(got, 0);
}

// The accept returns, with a connection to close or none.
void AcceptOnce(vandrel::Socket listener) {
  const vandrel::Socket taken = vandrel::AcceptSocket(listener, nullptr, nullptr);
  if (taken != vandrel::kNoSocket) vandrel::CloseSocket(taken);
}

TEST_F(LoopbackSockets, StopListeningWakesAWaitingAccept) {
  // No client ever connects, so only `StopListening` can end an accept that is already waiting.
  std::thread acceptor([&] { AcceptOnce(listener_); });
  std::this_thread::sleep_for(100ms);
  vandrel::StopListening(listener_);
  acceptor.join();
}

TEST_F(LoopbackSockets, StopListeningLeavesTheNextAcceptNothingToWaitFor) {
  vandrel::StopListening(listener_);
  pollfd ready{listener_, POLLIN, 0};
  // The stopped listener must report as ready within five seconds, so that the accept that follows
  // has no reason to block.
  ASSERT_EQ(vandrel::PollSockets(&ready, 1, 5000), 1);
  AcceptOnce(listener_);
}

TEST_F(LoopbackSockets, PollSeesDataAndTimesOut) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  pollfd ready{accepted_, POLLIN, 0};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(vandrel::PollSockets(&ready, 1, 100), 0);
  // The bound is 10 ms below the timeout, which leaves room for coarse timers.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
  ASSERT_TRUE(SendText(client_, "x"));
  // Cleared so that the flag checked below comes from the second poll.
  ready.revents = 0;
  EXPECT_EQ(vandrel::PollSockets(&ready, 1, 5000), 1);
  EXPECT_TRUE(ready.revents & POLLIN);
}

TEST_F(LoopbackSockets, AClaimedPortRefusesASecondListener) {
  const vandrel::Socket second = vandrel::OpenSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(second, vandrel::kNoSocket);
  vandrel::ClaimPort(second);
  // The listener still holds this port, and both sockets went through `ClaimPort`, so the second
  // must fail at `bind` already.
  EXPECT_NE(::bind(second, reinterpret_cast<sockaddr*>(&address_), sizeof address_), 0);
  vandrel::CloseSocket(second);
}

TEST(SocketErrors, ARefusedConnectionSaysSo) {
  // A port just freed: nothing listens there.
  const vandrel::Socket probe = vandrel::OpenSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
  // Learns which port the system picked before the probe is closed. The probe never listened, so
  // connecting there afterwards is refused.
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
  vandrel::CloseSocket(probe);

  const vandrel::Socket client = vandrel::OpenSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The code and the message are both taken before `CloseSocket`, since a later socket call could
  // overwrite the last error.
  const int code = vandrel::LastSocketError();
  const std::string message = vandrel::SystemError("connect").Message();
  vandrel::CloseSocket(client);
  EXPECT_FALSE(vandrel::WouldBlock(code));
  EXPECT_FALSE(vandrel::Interrupted(code));
  EXPECT_FALSE(vandrel::OutOfSockets(code));
  // Longer than the prefix alone means that some system text follows `connect: `.
  EXPECT_GT(message.size(), std::string("connect: ").size()) << message;
  EXPECT_EQ(message.rfind("connect: ", 0), 0u) << message;
}

}  // namespace
