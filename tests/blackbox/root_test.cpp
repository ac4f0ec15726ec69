// The program's start, its root command and the parser's errors, seen from outside.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/version/version.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using testing::HasSubstr;
using testing::Not;

// A platform the configuration points at, so that a request the program should not send is seen.
class RootCommand : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  support::RunResult Run(std::vector<std::string> args) { return support::Vandrel::Against(platform).Run(std::move(args)); }

  support::FakePlatform platform;
};

TEST_F(RootCommand, AloneShowsItsHelp) {
  auto result = Run({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(result.out, HasSubstr("The Vandrel command line interface"));
  EXPECT_THAT(result.out, HasSubstr("Usage:\n  vandrel [flags]\n  vandrel [command]"));
  // A selection of the groups, not the full list. The two leading spaces and the one after the
  // name match a line of the command list, not the word inside a description.
  for (const char* group : {"add", "create", "delete", "list", "mcp", "notifications", "remove", "validate"}) {
    EXPECT_THAT(result.out, HasSubstr("\n  " + std::string(group) + " "));
  }
  EXPECT_THAT(result.out, HasSubstr("-o, --output Output"));
  EXPECT_THAT(result.out, HasSubstr("-v, --version"));
  // The completion command works, as later tests show, but is kept out of the help.
  EXPECT_THAT(result.out, Not(HasSubstr("__complete")));
  // Help that results from a call without arguments is regular output, so stderr stays empty.
  EXPECT_EQ(result.err, "");
}

TEST_F(RootCommand, VersionIsOneUnlabelledLine) {
  // Built from the version functions linked into the test, so the expectation follows the build
  // instead of naming a fixed number.
  const std::string line = "Vandrel CLI " + version::Version() + " / build " + version::Commit() + "\n";
  for (const char* flag : {"-v", "--version"}) {
    auto result = Run({flag});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, line);
    EXPECT_EQ(result.err, "");
  }
}

// Windows runs cmd with the shell probe, without a window and reading NUL (Wine's cmd answers as
// cmd does); other systems run none.
TEST_F(RootCommand, DebugNamesTheShellTheProbeFound) {
  auto result = Run({"--debug", "-v"});
  EXPECT_EQ(result.exitCode, 0);
  // An empty WindowsProgram() stands for a run of a native program, where no probe takes place and
  // the name stays "unknown".
  const std::string shell = support::WindowsProgram().empty() ? "unknown" : "cmd";
  EXPECT_THAT(result.out, HasSubstr("Shell: " + shell + "\n"));
}

TEST_F(RootCommand, ParserErrorsPrintErrorAndUsageThenTheCommandLineAndEndWithOne) {
  // message is searched in both streams and usage in stderr alone, so an entry fails if the text
  // reaches just one of them.
  struct Case {
    std::vector<std::string> args;
    std::string message;  // in the "Error:" line and in the "command:" line
    std::string usage;    // of the command that was selected
  };
  // A wrong flag value ahead of the command still gets the usage of list, since the command is
  // selected first. The formats are case-sensitive, so JSON and Json are refused. "-v" belongs to
  // the root, which makes it unknown after list.
  const std::vector<Case> cases = {
      {{"nothing"}, "unknown command \"nothing\" for \"vandrel\"", "vandrel [flags]\n  vandrel [command]"},
      {{"list"}, "requires at least 1 arg(s), only received 0", "vandrel list [flags]"},
      {{"-o", "JSON", "list", "nothing"}, "must be one of 'table', 'json' or 'yaml'", "vandrel list [flags]"},
      {{"--output=Json", "list", "nothing"}, "must be one of 'table', 'json' or 'yaml'", "vandrel list [flags]"},
      {{"list", "nothing", "--bogus"}, "unknown flag: --bogus", "vandrel list [flags]"},
      {{"list", "nothing", "-v"}, "unknown shorthand flag: 'v' in -v", "vandrel list [flags]"},
      {{"--access-key", "k:s", "--bogus"}, "unknown flag: --bogus", "vandrel [flags]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("Error: "));
    EXPECT_THAT(result.err, HasSubstr(c.message));
    // Checks how the usage begins, not all of it, so new flags in the help do not break the test.
    EXPECT_THAT(result.err, HasSubstr("Usage:\n  " + c.usage));
    // stdout gets the short line "command: " with the message, while "Error: " and the usage go to
    // stderr.
    EXPECT_THAT(result.out, testing::StartsWith("  ERROR   command: "));
    EXPECT_THAT(result.out, HasSubstr(c.message));
  }
  // Given as -o, the flag is still named by both its forms in the message.
  EXPECT_THAT(Run({"-o", "JSON", "list", "nothing"}).err, HasSubstr("\"JSON\" for \"-o, --output\""));
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(RootCommand, GroupsShowTheirHelpForAWordTheyDoNotKnow) {
  // An unknown word after a group shows the help and ends with 0, while the group without a word
  // is an error in the test above. The output format must not change that help.
  for (const char* output : {"table", "json", "yaml"}) {
    auto result = Run({"-o", output, "list", "nothing"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.out, testing::StartsWith("List/get existing resources\n"));
    EXPECT_EQ(result.err, "");
  }
  auto help = Run({"list", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage:\n  vandrel list"));
  EXPECT_TRUE(platform.Requests().empty());
}

// "help <command>" prints what "<command> --help" prints, byte for byte; a word that names no
// command fails as it does without "help"; and the words after it complete as the line itself.
TEST_F(RootCommand, HelpPrintsTheHelpOfTheCommandNamed) {
  // The left side is the line with "help", the right side the line it must equal. For "nothing"
  // both sides fail in the same way, so equal results do not mean success here.
  const std::pair<std::vector<std::string>, std::vector<std::string>> same[] = {
      {{"help"}, {"--help"}},
      {{"help", "list", "stage"}, {"list", "stage", "--help"}},
      {{"help", "-o", "json", "list"}, {"list", "-o", "json", "--help"}},
      {{"help", "nothing"}, {"nothing"}},
      {{"__complete", "help", "li"}, {"__complete", "li"}},
      {{"__complete", "help", "list", "st"}, {"__complete", "list", "st"}},
  };
  for (const auto& [asked, direct] : same) {
    SCOPED_TRACE(testing::PrintToString(asked));
    auto viaHelp = Run(asked);
    auto alone = Run(direct);
    EXPECT_EQ(viaHelp.exitCode, alone.exitCode);
    EXPECT_EQ(viaHelp.out, alone.out);
    EXPECT_EQ(viaHelp.err, alone.err);
  }
  // The loop compares two runs with each other and would pass if both were wrong in the same way;
  // the checks from here on pin some of the text itself.
  EXPECT_THAT(Run({"help", "list", "stage"}).out, HasSubstr("Usage:\n  vandrel list stage [flags]"));
  auto unknown = Run({"help", "nothing"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_THAT(unknown.err, HasSubstr("Error: unknown command \"nothing\" for \"vandrel\"\n"));
  EXPECT_THAT(unknown.err, HasSubstr("Usage:\n  vandrel [flags]"));
  auto root = Run({});
  EXPECT_THAT(root.out, HasSubstr("\n  help "));
  EXPECT_THAT(root.out, HasSubstr(" Help about any command\n"));
  // A candidate is followed by a tab and then its description, so the tab shows that "list" is
  // offered as a complete name.
  EXPECT_THAT(Run({"__complete", "help", "li"}).out, HasSubstr("list\t"));
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(RootCommand, CompletesTheOutputFormats) {
  // The empty last argument is the word to complete; without it the line would end at -o itself.
  auto result = Run({"__complete", "list", "-o", ""});
  EXPECT_EQ(result.exitCode, 0);
  // "table" is accepted as a format but not offered. The line ":0" closes the list of candidates.
  EXPECT_EQ(result.out, "json\nyaml\n:0\n");

  auto debug = Run({"__complete", "--debug", "list", "--output", ""});
  // Debug lines must not reach the shell as candidates.
  EXPECT_THAT(debug.err, HasSubstr("AutoCompleteRun: true\n"));
  // The same text as without --debug: the debug lines went to stderr and left the list untouched.
  EXPECT_EQ(debug.out, "json\nyaml\n:0\n");
  EXPECT_TRUE(platform.Requests().empty());
}

TEST(ConfigurationFile, AFreshHomeGetsAnEmptyPrivateFile) {
  // No platform is started for these tests; a new temporary home takes the place of the user's, so
  // the state before the first run is known.
  support::TempDir home;
  auto result = support::Vandrel(home).Run({"--version"});
  EXPECT_EQ(result.exitCode, 0);
  const std::string folder = home.Path() + "/.vandrel";
  // Printing the version is enough to create the folder and the file, and the content is exactly
  // "{}" with no newline after it.
  EXPECT_EQ(support::ReadText(folder + "/config.json"), "{}");
  // 0600 lets the owner alone read and write the file; the folder needs 0700, since entering it
  // takes the execute bit.
  EXPECT_TRUE(support::HasPrivateMode(folder + "/config.json", 0600u));
  EXPECT_TRUE(support::HasPrivateMode(folder, 0700u));
}

TEST(ConfigurationFile, ABrokenFileIsLeftAsItIs) {
  // The four contents fail in different ways: broken syntax, no text at all, valid JSON that is an
  // array and not an object, and an object cut off in the middle.
  for (const std::string content : {"{not json", "", "[1, 2]", "{\"configs\": "}) {
    SCOPED_TRACE(content);
    support::TempDir home;
    // The folder has to be made first, because opening an output stream does not create missing
    // folders and the write would fail unnoticed.
    std::filesystem::create_directories(home.Path() + "/.vandrel");
    const std::string path = home.Path() + "/.vandrel/config.json";
    std::ofstream(path, std::ios::binary) << content;
    // Both runs share one home, so the second also starts from whatever the first left behind.
    for (std::vector<std::string> args : {std::vector<std::string>{"--debug", "list", "nothing"},
                                          std::vector<std::string>{"-v"}}) {
      auto result = support::Vandrel(home).Run(args);
      EXPECT_EQ(result.exitCode, 0);
      // A broken file must not be replaced by "{}" as a missing one is, since the user may still
      // want to repair it.
      EXPECT_EQ(support::ReadText(path), content);
    }
  }
}

TEST(ConfigurationFile, AFolderInPlaceOfTheFileIsLeftAsItIs) {
  support::TempDir home;
  const std::string path = home.Path() + "/.vandrel/config.json";
  // Creates config.json itself as a folder, along with its parent, so the path exists but can't be
  // read as a file.
  std::filesystem::create_directories(path);
  auto result = support::Vandrel(home).Run({"--debug", "list", "nothing"});
  EXPECT_EQ(result.exitCode, 0);
  // --debug brings the reason to stdout; the command goes on without a configuration and still
  // ends with 0.
  EXPECT_THAT(result.out, HasSubstr("Failed to read config file"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // Being empty also shows that no helper file was left inside the folder.
  EXPECT_TRUE(std::filesystem::is_empty(path));
}

}  // namespace
