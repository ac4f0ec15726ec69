// Standard output that cannot take what a command prints: a full disk fails the command with a
// word on standard error, a reader that stopped reading ends it quietly.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "change_fixture.hpp"
#include "support/platform_data.hpp"

namespace {

class StandardOutput : public blackbox::ChangeCommands {
 protected:
  // The program with `args` (and the run-only access key), its standard output sent on by bash as
  // `redirection` says; the status is the program's.
  support::RunResult RunInto(const std::string& redirection, std::vector<std::string> args) {
    args.insert(args.begin(), {"-c", "\"$0\" \"$@\" " + redirection + "; exit ${PIPESTATUS[0]}", support::ProgramUnderTest(),
                               "--access-key", "k:s"});
    return program.RunOther("/bin/bash", std::move(args));
  }
};

TEST_F(StandardOutput, AFullDiskFailsTheCommand) {
  data.Stages("p", support::GeneratedStages(3));
  const std::vector<std::string> commands[] = {
      {"list", "stage", "-p", "p"},
      {"list", "stage", "-p", "p", "-o", "json"},
      // Buffered by stdio until the process ends.
      {"completion", "bash"},
      {"list", "--help"},
  };
  for (const auto& args : commands) {
    support::RunResult result = RunInto(">/dev/full", args);
    EXPECT_EQ(result.exitCode, 1) << args[1];
    EXPECT_EQ(result.err, "write error: no space left on device\n") << args[1];
  }
}

TEST_F(StandardOutput, AClosedPipeEndsTheCommandQuietly) {
  // Far more than a pipe holds, so that the table meets the closed end.
  data.Stages("p", support::GeneratedStages(10000));
  support::RunResult result = RunInto("| head -1", {"list", "stage", "-p", "p"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(result.out, testing::StartsWith("┌"));
}

}  // namespace
