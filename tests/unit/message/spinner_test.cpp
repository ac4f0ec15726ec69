/*
 * Runs a spinner through start, status and end, and checks what reaches stderr with and without
 * animation. Start and Stop return an error value, so ASSERT_FALSE means success; a running
 * spinner refuses Start, a finished one refuses Stop but can be started again. Short sleeps give
 * the animation time to draw, and the tests look for parts of its output because the number of
 * frames varies.
 */
#include "message/spinner.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "message/width.hpp"
#include "support/capture_output.hpp"

namespace {

TEST(SpinnerTest, AnimatesOnStderrOnlyAndEndsWithTheFinalLine) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  message::Spinner spinner(true);
  ASSERT_FALSE(spinner.Start("Waiting for build 'b1' to finish..."));
  EXPECT_TRUE(spinner.Start("again")) << "a running spinner cannot start twice";
  // Long enough for a frame to be drawn, short enough for the elapsed time to still read 0s.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  spinner.Success("Build 'b1' succeeded");
  EXPECT_EQ(output.Out(), "");
  std::string err = output.Err();
  EXPECT_NE(err.find("Waiting for build 'b1' to finish... (0s)"), std::string::npos) << err;
  // Carriage return and erase-line clear the last frame before the final line takes its place.
  const std::string final_line = "\r\x1b[2K SUCCESS  Build 'b1' succeeded\n";
  ASSERT_GE(err.size(), final_line.size());
  EXPECT_EQ(err.substr(err.size() - final_line.size()), final_line);
  EXPECT_TRUE(spinner.Stop()) << "a stopped spinner cannot stop again";
}

TEST(SpinnerTest, ShowsTheLastStatusAfterTheElapsedTime) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  message::Spinner spinner(true);
  ASSERT_FALSE(spinner.Start("Waiting for build 'b1' to finish..."));
  spinner.SetStatus("running");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  spinner.Success("Build 'b1' succeeded");
  EXPECT_NE(output.Err().find("Waiting for build 'b1' to finish... (0s) - running"), std::string::npos) << output.Err();
  ASSERT_FALSE(spinner.Start("again"));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(spinner.Stop());
  EXPECT_EQ(output.Err().find("again (0s) - running"), std::string::npos) << "a new start shows no old status";
}

TEST(SpinnerTest, WithoutATerminalOnlyTheFinalLinesAppear) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  message::Spinner spinner(false);
  ASSERT_FALSE(spinner.Start("waiting"));
  spinner.Fail("Build 'b1' did not succeed");
  ASSERT_FALSE(spinner.Start("waiting"));
  spinner.Warning("suspended");
  ASSERT_FALSE(spinner.Start("waiting"));
  // Stop ends the run without a final line, so it adds nothing to the two lines below.
  EXPECT_FALSE(spinner.Stop());
  EXPECT_EQ(output.Err(), "  ERROR   Build 'b1' did not succeed\n WARNING  suspended\n");
  EXPECT_EQ(output.Out(), "");
}

TEST(SpinnerTest, ElapsedTime) {
  using std::chrono::seconds;
  EXPECT_EQ(message::FormatElapsed(seconds(0)), "0s");
  EXPECT_EQ(message::FormatElapsed(seconds(30)), "30s");
  EXPECT_EQ(message::FormatElapsed(seconds(90)), "1m30s");
  // An hour keeps its zero minutes. Parts of a second are cut off, not rounded, so 1999 ms below
  // is 1s.
  EXPECT_EQ(message::FormatElapsed(seconds(3601)), "1h0m1s");
  EXPECT_EQ(message::FormatElapsed(std::chrono::milliseconds(1999)), "1s");
}

}  // namespace
