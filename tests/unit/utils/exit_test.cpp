#include "utils/exit.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "death_test_support.hpp"
#include "message/printers.hpp"

namespace {

using ExitDeathTest = testing_support::DeathTest;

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

}  // namespace
