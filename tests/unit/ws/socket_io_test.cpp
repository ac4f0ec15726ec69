#include "ws/socket_io.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/tcp_service.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class AwaitSocket : public ::testing::Test {
 protected:
  void SetUp() override { std::tie(near_, far_) = support::LoopbackPair(); }
  void TearDown() override {
    vandrel::CloseSocket(near_);
    vandrel::CloseSocket(far_);
  }
  vandrel::Socket near_ = vandrel::kNoSocket;
  vandrel::Socket far_ = vandrel::kNoSocket;
};

TEST_F(AwaitSocket, WakesWhenThePeerSends) {
  std::thread peer([&] {
    std::this_thread::sleep_for(50ms);
    support::SendAll(far_, "x", 1);
  });
  const auto start = Clock::now();
  vandrel::Error err = ws::Await(near_, POLLIN, start + 5s);
  peer.join();
  EXPECT_FALSE(err) << err.Message();
  EXPECT_LT(Clock::now() - start, 4s);
  char byte = 0;
  EXPECT_EQ(support::ReadSome(near_, &byte, 1), 1);
}

TEST_F(AwaitSocket, ASocketReadyToWriteAnswersAtOnceAndASilentOneAtItsDeadline) {
  EXPECT_FALSE(ws::Await(near_, POLLOUT, Clock::now() + 5s));
  const auto start = Clock::now();
  vandrel::Error err = ws::Await(near_, POLLIN, start + 150ms);
  const auto waited = Clock::now() - start;
  EXPECT_TRUE(err.Is(ws::ErrTimedOut())) << err.Message();
  EXPECT_GE(waited, 150ms);
  EXPECT_LT(waited, 3s);
  // A deadline already passed does not wait at all.
  EXPECT_TRUE(ws::Await(near_, POLLIN, start).Is(ws::ErrTimedOut()));
}

TEST_F(AwaitSocket, ThePeersEndIsReadyToo) {
  vandrel::ShutdownSocket(far_);
  EXPECT_FALSE(ws::Await(near_, POLLIN, Clock::now() + 5s));
  char byte = 0;
  EXPECT_EQ(support::ReadSome(near_, &byte, 1), 0);
}

}  // namespace
