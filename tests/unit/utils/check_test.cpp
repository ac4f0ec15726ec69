/*
 * Pins the exact text and exit codes that come out of the error helpers. Errors travel as plain
 * values, and ReportFailure turns them into printed lines and a status of 0 or 1. Colour is
 * switched off before output is captured, so the text can be compared byte for byte. The debug
 * switch outlives a call, so the test that turns it on also turns it off.
 */
#include "utils/check.hpp"

#include <gtest/gtest.h>

#include "message/printers.hpp"
#include "support/capture_output.hpp"

namespace {

TEST(CheckTest, CheckErrIsADebugLineOnlyForAnError) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  // Debug output is still off here, so "unseen" must be absent from the final comparison.
  utils::CheckErr(vandrel::NewError("unseen"), "Failed to stop spinner");
  message::SetDebug(true);
  // An empty error prints nothing even with debug on, which is why "m" is missing from the
  // expected text.
  utils::CheckErr(vandrel::Error(), "m");
  utils::CheckErr(vandrel::NewError("soft"), "Failed to write config");
  message::SetDebug(false);
  EXPECT_EQ(output.Out(), "  DEBUG   Failed to write config: soft\n");
}

TEST(CheckTest, MissingProjectIsReportedWithHelpAndHints) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  bool helped = false;
  EXPECT_FALSE(utils::CheckMissingProject("shop", [&] { helped = true; }));
  EXPECT_FALSE(helped);
  EXPECT_EQ(output.Out(), "");

  // The help callback runs later, inside ReportFailure and ahead of the error line, so whatever it
  // captures must live that long.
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
  // Reported marks an error whose text is already out: the status is still 1, but "printed before"
  // adds no line.
  EXPECT_EQ(utils::ReportFailure(vandrel::MakeError<utils::Reported>(vandrel::NewError("printed before"))), 1);
  EXPECT_EQ(utils::ReportFailure(vandrel::WrapPrefix("Failed to listen", vandrel::NewError("taken"))), 1);
  EXPECT_EQ(utils::ReportFailure(vandrel::MakeError<utils::Hinted>("No endpoint", std::vector<std::string>{"a", "b"})),
            1);
  EXPECT_EQ(output.Out(), "  ERROR   Failed to listen: taken\n  ERROR   No endpoint\n INFO  a\n INFO  b\n");
}

}  // namespace
