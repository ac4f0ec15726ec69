#include "utils/check.hpp"

#include <gtest/gtest.h>

#include "death_test_support.hpp"
#include "message/printers.hpp"
#include "support/capture_output.hpp"

namespace {

using testing_support::Exactly;
using CheckDeathTest = testing_support::DeathTest;

void ToStderr(bool debug) {
  message::SetColor(false);
  message::SetDebug(debug);
  message::SetMessagesToStderr(true);
}

TEST_F(CheckDeathTest, CheckErrEndsWithStatusOne) {
  const vandrel::Error boom = vandrel::MakeError<utils::Err>("boom");
  EXPECT_EXIT((ToStderr(false), utils::CheckErr(boom, "m", true, false)), ::testing::ExitedWithCode(1),
              Exactly("  ERROR   m: boom\n"));
  // A fatal debug-level report ends the process even when debug lines are off.
  EXPECT_EXIT((ToStderr(false), utils::CheckErr(boom, "m", true, true)), ::testing::ExitedWithCode(1), "^$");
  EXPECT_EXIT((ToStderr(true), utils::CheckErr(boom, "m", true, true)), ::testing::ExitedWithCode(1),
              Exactly("  DEBUG   m: boom\n"));
}

TEST(CheckTest, CheckErrWithoutFatalOrError) {
  message::SetColor(false);
  message::SetDebug(true);
  testing_support::CapturedOutput output;
  utils::CheckErr(vandrel::Error(), "m", true, false);
  utils::CheckErr(vandrel::NewError("soft"), "Failed to write config", false, true);
  utils::CheckErr(vandrel::NewError("hard"), "Failed", false, false);
  message::SetDebug(false);
  EXPECT_EQ(output.Out(), "  DEBUG   Failed to write config: soft\n  ERROR   Failed: hard\n");
}

TEST_F(CheckDeathTest, CheckMissingProject) {
  auto help = [] { message::Print("Usage: vandrel list stage [flags]"); };
  EXPECT_EXIT((ToStderr(false), utils::CheckMissingProject("", help)), ::testing::ExitedWithCode(1),
              Exactly("Usage: vandrel list stage [flags]\n"
                      "  ERROR   Missing project. Either define a default project in your cli config, or provide "
                      "one via the -p option.\n"
                      " INFO  e.g.: vandrel set cli-config --default-project PROJECT\n"
                      " INFO  or: vandrel list release ... -p PROJECT\n"));

  testing_support::CapturedOutput output;
  bool helped = false;
  utils::CheckMissingProject("shop", [&] { helped = true; });
  EXPECT_FALSE(helped);
  EXPECT_EQ(output.Out(), "");
}

}  // namespace
