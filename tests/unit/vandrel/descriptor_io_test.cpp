/*
 * Exercises blocking reads, writes and hang-up waits on a pipe, and how a wake signal ends them.
 * The call that may block runs on a second thread, while the test thread supplies data, closes an
 * end or sets the signal and then waits a limited time for the result. A signal stays set once it
 * has been set, so each test has its own and uses it for waking last or checks that later calls
 * end too.
 */
#include "base/descriptor_io.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "support/pipe_ends.hpp"

namespace descriptor_io_test {

using namespace std::chrono_literals;
using Status = vandrel::IoResult::Status;

// Every wait in these tests is bounded by this.
constexpr auto kBound = 5s;

struct ReadOutcome {
  Status status;
  std::string bytes;
};

// One call reads at most 256 bytes, and only the read.n bytes reported are copied, since the rest
// of the buffer is uninitialised.
ReadOutcome ReadOnce(int fd, vandrel::WakeSignal& wake) {
  char buffer[256];
  vandrel::IoResult read = vandrel::ReadUnlessWoken(fd, buffer, sizeof buffer, wake);
  return {read.status, std::string(buffer, read.n)};
}

TEST(DescriptorIo, ReadsWhatArrivesThenTheEnd) {
  support::PipeEnds pipe;
  vandrel::WakeSignal wake;
  auto pending = std::async(std::launch::async, [&] { return ReadOnce(pipe.ReadEnd(), wake); });
  // Gives the reader time to start waiting before data arrives; the expected result is the same if
  // it has not.
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(pipe.Write("abc"));
  ASSERT_EQ(pending.wait_for(kBound), std::future_status::ready);
  ReadOutcome first = pending.get();
  EXPECT_EQ(first.status, Status::Done);
  EXPECT_EQ(first.bytes, "abc");

  pipe.CloseWrite();
  auto end = std::async(std::launch::async, [&] { return ReadOnce(pipe.ReadEnd(), wake); });
  ASSERT_EQ(end.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(end.get().status, Status::End);
}

// A read that waits on a client sending nothing ends when woken, and takes nothing sent later;
// every call after the wake returns at once, even with bytes waiting.
TEST(DescriptorIo, AWakeEndsAWaitingReadAndLeavesTheInputUnread) {
  support::PipeEnds pipe;
  vandrel::WakeSignal wake;
  auto pending = std::async(std::launch::async, [&] { return ReadOnce(pipe.ReadEnd(), wake); });
  // The timeout is the wanted outcome here: it shows the read is really waiting before the wake.
  EXPECT_EQ(pending.wait_for(100ms), std::future_status::timeout);
  wake.Set();
  ASSERT_EQ(pending.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(pending.get().status, Status::Woken);

  ASSERT_TRUE(pipe.Write("late"));
  EXPECT_EQ(ReadOnce(pipe.ReadEnd(), wake).status, Status::Woken);
  // Reading the pipe directly shows that the woken call consumed none of the bytes.
  EXPECT_EQ(pipe.ReadWithin(kBound), "late");
}

// A client that takes nothing fills the pipe; the write that then waits ends when woken.
TEST(DescriptorIo, AWakeEndsAWriteToAFullPipe) {
  support::PipeEnds pipe;
  vandrel::WakeSignal wake;
  const std::string block(4096, 'x');
  auto writer = std::async(std::launch::async, [&] {
    for (;;) {
      vandrel::IoResult written = vandrel::WriteUnlessWoken(pipe.WriteEnd(), block.data(), block.size(), wake);
      if (written.status != Status::Done) return written.status;
    }
  });
  // The loop goes on while writes succeed, so still running after 200ms means that the pipe is
  // full and a write is waiting.
  EXPECT_EQ(writer.wait_for(200ms), std::future_status::timeout);
  wake.Set();
  ASSERT_EQ(writer.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(writer.get(), Status::Woken);
}

TEST(DescriptorIo, AWriteToAPipeWithNoReaderFails) {
  // Needed before the first write: by default, SIGPIPE would end the test process instead of
  // letting the write return an error.
  support::IgnoreBrokenPipes();
  support::PipeEnds pipe;
  pipe.CloseRead();
  vandrel::WakeSignal wake;
  vandrel::IoResult written = vandrel::WriteUnlessWoken(pipe.WriteEnd(), "x", 1, wake);
  EXPECT_EQ(written.status, Status::Failed);
  // Only the prefix is compared, as the rest is the system's own wording. WriteAll below uses the
  // caller's text as its prefix instead of "write: ".
  EXPECT_EQ(written.err.Message().rfind("write: ", 0), 0u) << written.err.Message();
  vandrel::Error all = vandrel::WriteAll(pipe.WriteEnd(), "x", "cannot write to standard output");
  EXPECT_EQ(all.Message().rfind("cannot write to standard output: ", 0), 0u) << all.Message();
}

TEST(DescriptorIo, WaitsForTheHangUpUntilWokenOrTheTimeout) {
  support::PipeEnds pipe;
  vandrel::WakeSignal wake;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(vandrel::WaitForHangUp(pipe.ReadEnd(), wake, 60ms), vandrel::HangUpWait::TimedOut);
  // The bound is 10ms below the timeout to allow for timer rounding, yet still rules out an
  // immediate return.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

  auto hangUp = std::async(std::launch::async, [&] { return vandrel::WaitForHangUp(pipe.ReadEnd(), wake, kBound); });
  std::this_thread::sleep_for(20ms);
  pipe.CloseWrite();
  ASSERT_EQ(hangUp.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(hangUp.get(), vandrel::HangUpWait::HungUp);

  // A fresh pipe is needed, because the first one has already hung up and would end the wait
  // before the wake.
  support::PipeEnds open;
  auto woken = std::async(std::launch::async, [&] { return vandrel::WaitForHangUp(open.ReadEnd(), wake, kBound); });
  wake.Set();
  ASSERT_EQ(woken.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(woken.get(), vandrel::HangUpWait::Woken);
}

}  // namespace descriptor_io_test
