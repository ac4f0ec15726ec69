/*
 * Checks the bytes that the labelled printers write, mostly by running one fixed sequence of calls
 * under different settings and comparing the capture with one golden text. Colour, debug and the
 * choice of stream are process-wide settings that must be in place before printing. The last tests
 * check that a message stays whole, as one write and between threads.
 */
#include "message/printers.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "message/width.hpp"
#include "support/capture_output.hpp"

namespace {

using message::Level;

class PrintersTest : public ::testing::Test {
 protected:
  // Starts from known settings whatever ran before; TearDown restores them so that no test leaves
  // colour or stderr output on for the next.
  void SetUp() override {
    message::SetColor(false);
    message::SetDebug(false);
    message::SetMessagesToStderr(false);
  }
  void TearDown() override {
    message::SetColor(false);
    message::SetDebug(false);
    message::SetMessagesToStderr(false);
  }
  testing_support::CapturedOutput output;
};

void PrintAll() {
  message::Info("a", "b");
  message::Success("x");
  message::Warning("x");
  message::Error("x");
  message::Debug("x");
  message::Info("l1\nl2");
  message::Error("l1\nl2\nl3");
  message::Print("plain", 3, true);
  message::Space();
  message::Error("failed:", vandrel::NewError("boom"));
}

// A continuation line is indented by the label and the blank after it: 6 + 1 columns for INFO, 9 +
// 1 for ERROR. The DEBUG line needs SetDebug(true) first.
constexpr const char* kGoldenAll =
    " INFO  a b\n"
    " SUCCESS  x\n"
    " WARNING  x\n"
    "  ERROR   x\n"
    "  DEBUG   x\n"
    " INFO  l1\n"
    "       l2\n"
    "  ERROR   l1\n"
    "          l2\n"
    "          l3\n"
    "plain 3 true\n"
    "\n"
    "  ERROR   failed: boom\n";

TEST_F(PrintersTest, LabelsAndContinuationIndents) {
  message::SetDebug(true);
  PrintAll();
  EXPECT_EQ(output.Out(), kGoldenAll);
  EXPECT_EQ(output.Err(), "");
}

TEST_F(PrintersTest, DebugOffPrintsNothingAtAll) {
  message::Debug("x");
  // Without arguments too, not even an empty line comes out.
  message::Debug();
  EXPECT_EQ(output.Out(), "");
}

TEST_F(PrintersTest, ColourKeepsTheLayout) {
  message::SetDebug(true);
  message::SetColor(true);
  PrintAll();
  std::string colored = output.Out();
  EXPECT_EQ(message::StripSGR(colored), kGoldenAll);
  EXPECT_NE(colored.find("\x1b[30;46m INFO \x1b[0m \x1b[96ma b\x1b[0m\n"), std::string::npos) << colored;
  EXPECT_NE(colored.find("\x1b[30;101m  ERROR  \x1b[0m \x1b[91mx"), std::string::npos);
  EXPECT_NE(colored.find("\x1b[30;42m SUCCESS \x1b[0m \x1b[32mx"), std::string::npos);
  EXPECT_NE(colored.find("\x1b[30;43m WARNING \x1b[0m \x1b[33mx"), std::string::npos);
  EXPECT_NE(colored.find("\x1b[30;100m  DEBUG  \x1b[0m \x1b[90mx"), std::string::npos);
  // Continuation lines carry the text colour too.
  EXPECT_NE(colored.find("\x1b[96m       l2\x1b[0m\n"), std::string::npos);
}

TEST_F(PrintersTest, ColourOffWritesNoEscapeByte) {
  message::SetDebug(true);
  PrintAll();
  EXPECT_EQ(output.Out().find('\x1b'), std::string::npos);
}

TEST_F(PrintersTest, MessagesToStderrLeaveStdoutEmpty) {
  message::SetDebug(true);
  message::SetMessagesToStderr(true);
  PrintAll();
  EXPECT_EQ(output.Out(), "");
  EXPECT_EQ(output.Err(), kGoldenAll);
}

TEST_F(PrintersTest, EachLineIsOneWrite) {
  message::Error("l1\nl2\nl3");
  // The three lines of one message share a single write.
  EXPECT_EQ(output.OutWrites(), 1);
}

TEST_F(PrintersTest, LinesFromSeveralThreadsStayWhole) {
  const std::string text(200, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) message::Info(text);
    });
  }
  for (auto& thread : threads) thread.join();
  std::string out = output.Out();
  const std::string line = " INFO  " + text + "\n";
  // 4 threads of 50 messages give 200 equal lines; the size is checked first so that the steps
  // below fall on line starts.
  ASSERT_EQ(out.size(), line.size() * 200);
  for (std::size_t at = 0; at < out.size(); at += line.size()) ASSERT_EQ(out.compare(at, line.size(), line), 0);
}

}  // namespace
