// "cmake --install" of this build under a prefix of the test's own: the completion scripts land
// where each shell looks under that prefix, and each shell loads its script from there.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using testing::HasSubstr;

class Install : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix = new support::TempDir;
    home = new support::TempDir;
#ifdef VANDREL_COMPLETION_SCRIPTS
    installed = support::Vandrel(*home).RunOther(CMAKE_PROGRAM, {"--install", VANDREL_BUILD_DIR, "--prefix", prefix->Path()});
#endif
  }
  static void TearDownTestSuite() {
    delete prefix;
    delete home;
  }

  void SetUp() override {
#ifndef VANDREL_COMPLETION_SCRIPTS
    GTEST_SKIP() << "this build writes no completion scripts (VANDREL_COMPLETIONS is off)";
#endif
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  }

  // Runs `shell` with the installed program first on the path and the prefix's data folder as the
  // one the shells search.
  static support::RunResult InShell(const std::string& shell, std::vector<std::string> args) {
    support::Vandrel run = support::Vandrel(*home)
                               .Env("PATH", (*prefix / "bin") + ":/usr/bin:/bin")
                               .Env("XDG_DATA_DIRS", Share());
    return run.RunOther("/usr/bin/" + shell, std::move(args));
  }
  static std::string Share() { return *prefix / "share"; }

  static support::TempDir* prefix;
  static support::TempDir* home;
  static support::RunResult installed;
};

support::TempDir* Install::prefix = nullptr;
support::TempDir* Install::home = nullptr;
support::RunResult Install::installed;

TEST_F(Install, BashCompletionLoadsTheScriptFromThePrefix) {
  for (const char* needed : {"/usr/bin/bash", "/usr/share/bash-completion/bash_completion"}) {
    if (!std::filesystem::exists(needed)) GTEST_SKIP() << needed << " is not installed: it loads the script";
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(Share() + "/bash-completion/completions/vandrel"));
  // The loader of bash-completion looks in every data folder for a file named after the command.
  support::RunResult loaded = InShell("bash", {"--norc", "--noprofile", "-c",
                                               "source /usr/share/bash-completion/bash_completion && "
                                               "__load_completion vandrel && complete -p vandrel"});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.out << loaded.err;
  EXPECT_THAT(loaded.out, HasSubstr(" vandrel\n"));
}

TEST_F(Install, ZshFindsTheScriptAmongItsFunctions) {
  if (!std::filesystem::exists("/usr/bin/zsh")) GTEST_SKIP() << "zsh is not installed: no shell to load the script in";
  const std::string functions = Share() + "/zsh/site-functions";
  EXPECT_TRUE(std::filesystem::is_regular_file(functions + "/_vandrel"));
  support::RunResult loaded = InShell(
      "zsh", {"-f", "-c", "fpath=(" + functions + " $fpath); autoload -Uz compinit && compinit -u -D && "
                          "print -r -- $_comps[vandrel]"});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.out << loaded.err;
  EXPECT_EQ(loaded.out, "_vandrel\n") << loaded.err;
}

TEST_F(Install, FishCompletesWithTheVendorScript) {
  if (!std::filesystem::exists("/usr/bin/fish")) GTEST_SKIP() << "fish is not installed: no shell to load the script in";
  EXPECT_TRUE(std::filesystem::is_regular_file(Share() + "/fish/vendor_completions.d/vandrel.fish"));
  // Fish loads the script from the data folders when it first completes the command, which then
  // asks the installed program. Its own start-up files set those folders up (the home, the test's
  // own, has none of the user's).
  support::RunResult completed = InShell("fish", {"-c", "complete -C'vandrel li'"});
  EXPECT_EQ(completed.exitCode, 0) << completed.out << completed.err;
  EXPECT_THAT(completed.out, HasSubstr("list\t"));
}

}  // namespace
