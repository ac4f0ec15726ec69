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

TEST(CheckTest, MissingProjectIsReportedWithHelpAndHints) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  bool helped = false;
  EXPECT_FALSE(utils::CheckMissingProject("shop", [&] { helped = true; }));
  EXPECT_FALSE(helped);
  EXPECT_EQ(output.Out(), "");

  vandrel::Error missing = utils::CheckMissingProject("", [] { message::Print("Usage: vandrel list stage [flags]"); });
  // A value until the entry point reports it.
  EXPECT_EQ(output.Out(), "");
  EXPECT_EQ(utils::ReportFailure(missing), 1);
  EXPECT_EQ(output.Out(),
            "Usage: vandrel list stage [flags]\n"
            "  ERROR   Missing project. Either define a default project in your cli config, or provide "
            "one via the -p option.\n"
            " INFO  e.g.: vandrel set cli-config --default-project PROJECT\n"
            " INFO  or: vandrel list release ... -p PROJECT\n");
}

TEST(CheckTest, ReportFailureByKind) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  EXPECT_EQ(utils::ReportFailure(vandrel::Error()), 0);
  EXPECT_EQ(utils::ReportFailure(vandrel::MakeError<utils::Reported>(vandrel::NewError("printed before"))), 1);
  EXPECT_EQ(utils::ReportFailure(vandrel::WrapPrefix("Failed to listen", vandrel::NewError("taken"))), 1);
  EXPECT_EQ(utils::ReportFailure(vandrel::MakeError<utils::Hinted>("No endpoint", std::vector<std::string>{"a", "b"})),
            1);
  EXPECT_EQ(output.Out(), "  ERROR   Failed to listen: taken\n  ERROR   No endpoint\n INFO  a\n INFO  b\n");
}

}  // namespace
