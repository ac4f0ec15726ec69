// Shell completion from outside: the completion request's answers and the bash script in a real
// bash.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform_run.hpp"
#include "support/fake_platform.hpp"
#include "support/process_runner.hpp"

namespace {

using support::Answer;
using testing::HasSubstr;

class Complete : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  support::RunResult Run(std::vector<std::string> args) { return blackbox::RunAgainst(platform, home, std::move(args)); }

  support::FakePlatform platform;
  support::TempDir home;
};

TEST_F(Complete, OutputFormatsWithoutTable) {
  auto result = Run({"__complete", "info", "-o", ""});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "json\nyaml\n:0\n");
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Complete, DebugLinesStayOffTheAnswer) {
  auto result = Run({"__complete", "--debug", "info", "--output", ""});
  EXPECT_EQ(result.out, "json\nyaml\n:0\n");
  EXPECT_THAT(result.err, HasSubstr("AutoCompleteRun: true\n"));
  EXPECT_THAT(result.err, HasSubstr("ActiveHelpEnabled: false\n"));
}

// The script as a user loads it, and the function it registers called the way bash calls it.
TEST_F(Complete, BashScriptCompletesALine) {
  std::string dir = std::filesystem::path(VANDREL_BINARY).parent_path().string();
  auto complete = [&](const std::string& line) {
    support::RunOptions options = blackbox::AgainstPlatform(platform, home, {});
    options.env["PATH"] = dir + ":/usr/bin:/bin";
    options.args = {"--norc", "--noprofile", "-c",
                    "source <(vandrel completion bash) && complete -p vandrel && "
                    "COMP_LINE='" + line + "' && COMP_POINT=${#COMP_LINE} && "
                    "read -r -a COMP_WORDS <<< \"$COMP_LINE\" && "
                    "if [[ $COMP_LINE == *' ' ]]; then COMP_WORDS+=(''); fi && "
                    "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )) && "
                    "__vandrel_complete; printf '%s\\n' \"${COMPREPLY[@]}\""};
    return support::RunProcess("/bin/bash", options);
  };
  auto all = complete("vandrel info -o ");
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(all.out, "complete -o default -F __vandrel_complete vandrel\njson\nyaml\n");
  EXPECT_EQ(complete("vandrel info -o y").out, "complete -o default -F __vandrel_complete vandrel\nyaml\n");
}

}  // namespace
