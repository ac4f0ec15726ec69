/*
 * Runs utils::Exit in death-test children (from a second thread, after mixed stdio and message
 * output, and beside a blocked writer), checking the exit code and, where output is expected, the
 * exact text on standard error.
 */
#include "utils/exit.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "death_test_support.hpp"
#include "message/output.hpp"
#include "message/printers.hpp"

namespace {

using ExitDeathTest = testing_support::DeathTest;

// Full buffering holds back "text\n", so it reaches the test only if stderr is flushed before the
// child ends.
TEST_F(ExitDeathTest, FlushesBufferedOutputAndEndsFromAnyThread) {
  EXPECT_EXIT(
      {
        std::fputs("buffered ", stderr);
        std::setvbuf(stderr, nullptr, _IOFBF, 1024);
        std::fputs("text\n", stderr);
        std::thread([] { utils::Exit(7); }).join();
      },
      ::testing::ExitedWithCode(7), testing_support::Exactly("buffered text\n"));
}

TEST_F(ExitDeathTest, TextPendingInStdioComesBeforeAMessageLine) {
  EXPECT_EXIT(
      {
        message::SetColor(false);
        message::SetMessagesToStderr(true);
        std::setvbuf(stderr, nullptr, _IOFBF, 1024);
        std::fputs("Usage: help text\n", stderr);
        message::Error("after the help");
        utils::Exit(1);
      },
      ::testing::ExitedWithCode(1), testing_support::Exactly("Usage: help text\n  ERROR   after the help\n"));
}

// The 100 ms pause gives the detached thread time to enter the sink, which sleeps for 30 s, before
// Exit(2) runs.
TEST_F(ExitDeathTest, AWriteThatHangsDoesNotHoldUpTheEnd) {
  EXPECT_EXIT(
      {
        message::SetSink(message::Stream::Out,
                         [](std::string_view) { std::this_thread::sleep_for(std::chrono::seconds(30)); });
        std::thread([] { message::Print("stuck"); }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        utils::Exit(2);
      },
      ::testing::ExitedWithCode(2), "");
}

}  // namespace
