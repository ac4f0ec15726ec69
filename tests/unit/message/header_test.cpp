/*
 * Checks the three-line band that message::Header writes: as plain bytes, wrapped at a narrow
 * width, and with its colour sequences stripped again. The colour setting is shared by the
 * process, so a test sets it before it prints.
 */
#include "message/header.hpp"

#include <gtest/gtest.h>

#include "message/output.hpp"
#include "message/width.hpp"
#include "support/capture_output.hpp"

namespace {

const std::string kBlank71(71, ' ');
// 32 blanks, 7 letters and 32 blanks make the 71 columns of the blank lines.
const std::string kMiddle = std::string(32, ' ') + "Vandrel" + std::string(32, ' ');

TEST(HeaderTest, BandOfThreeLines) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  message::Header("Vandrel", 0);
  message::Header("Vandrel", 80);
  const std::string band = kBlank71 + "\n" + kMiddle + "\n" + kBlank71 + "\n";
  EXPECT_EQ(output.Out(), band + band);
  // Two headers, two writes: a band goes out whole.
  EXPECT_EQ(output.OutWrites(), 2);
}

TEST(HeaderTest, NarrowTerminalSplitsTheLines) {
  message::SetColor(false);
  testing_support::CapturedOutput output;
  // At 40 columns a line of 71 breaks into 40 and 31.
  message::Header("Vandrel", 40);
  EXPECT_EQ(output.Out(), std::string(40, ' ') + "\n" + std::string(31, ' ') + "\n" + kMiddle.substr(0, 40) + "\n" +
                              kMiddle.substr(40) + "\n" + std::string(40, ' ') + "\n" + std::string(31, ' ') + "\n");
}

TEST(HeaderTest, ColourKeepsTheLayout) {
  message::SetColor(true);
  testing_support::CapturedOutput output;
  message::Header("Vandrel", 0);
  message::SetColor(false);
  std::string out = output.Out();
  EXPECT_EQ(message::StripSGR(out), kBlank71 + "\n" + kMiddle + "\n" + kBlank71 + "\n");
  EXPECT_NE(out.find("\x1b[46;30;1mVandrel\x1b[0m"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[46m" + kBlank71 + "\x1b[0m\n"), std::string::npos);
}

}  // namespace
