/*
 * Runs command lines in-process through the root command and checks what surrounds a command's own
 * code: the access key, the default project, debug lines, help and completion. A fixture loads a
 * store from a temporary file, builds the root over it and hangs a recording leaf below a group.
 * Parser output goes to streams passed with each run, while message output is captured separately,
 * so a test can tell the two apart. The debug and standard-error switches of the message output
 * outlive a root, so the fixture resets them when it goes.
 */
#include "commands/root.hpp"

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/args.hpp"
#include "cli/completion.hpp"
#include "commands/groups.hpp"
#include "commands/handler.hpp"
#include "message/output.hpp"
#include "support/capture_output.hpp"
#include "support/fake_env.hpp"
#include "support/temp_dir.hpp"
#include "tty/console_host.hpp"

namespace {

using support::ReadText;
using support::TempDir;
using support::WriteText;

// The debug line of the shell the program runs under: on Windows a probe asks cmd, elsewhere it is
// "unknown".
std::string ShellLine() { return "Shell: " + tty::DetermineShell() + "\n"; }

// A root made the way start-up makes it, over a store of its own, with one leaf "vandrel list
// stage" that records what ran and what it saw.
class RootFixture {
 public:
  // `file` is the text of config.json, and without it the store loads a path where nothing was
  // written. `env` is all the environment the store sees, so variables of the machine running the
  // tests have no effect.
  explicit RootFixture(std::optional<std::string> file = std::nullopt, std::map<std::string, std::string> env = {})
      : store(support::FakeEnv(std::move(env))) {
    // Written first, because the store reads the file in Load and the root is built over the
    // loaded store.
    if (file) WriteText(dir / "config.json", *file);
    store.Load(dir / "config.json");
    root = commands::NewRootCmd(store);
    leaf.Flags().String(&project, "project", "p", "", "name of the project");
    leaf.Flags().String(&stage, "stage", "s", "", "name of the stage");
    // Both flags are required, so a run that omits one shows whether the check came before or
    // after the pre-runs, and whether binding a default satisfied it.
    leaf.MarkFlagRequired("project");
    leaf.MarkFlagRequired("stage");
    // The tree refers to these members and does not copy them: a test may change leaf's
    // annotations afterwards and the run sees it.
    root->AddCommand(group);
    group.AddCommand(leaf);
  }
  // A run with --debug or with a protocol command switches these on for the whole process. Left
  // on, they would add or move lines in later tests.
  ~RootFixture() {
    message::SetDebug(false);
    message::SetMessagesToStderr(false);
  }

  // Goes to the root directly and not through commands::Execute, so message lines are not
  // redirected. Of the parser's streams the error text alone is kept, and each run replaces it.
  vandrel::Error Run(const cli::Args& words) {
    std::ostringstream out, err;
    vandrel::Error e = root->Execute(words, cli::Io{out, err});
    parserErr = err.str();
    return e;
  }

  TempDir dir;
  utils::ConfigStore store;
  std::unique_ptr<cli::Command> root;
  std::vector<std::string> ran;
  std::string project, stage, tokenTypeAtPreRun;
  std::string parserErr;
  // Needs at least one word, so "list" alone is an error, while "list nothing" passes the check
  // and shows the help.
  cli::Command group{{.use = "list", .args = cli::MinimumNArgs{1}, .run = cli::ShowHelp}};
  cli::Command leaf{{
      .use = "stage",
      .pre_run =
          [this](cli::Command&, const cli::Args&) {
            ran.push_back("pre-run");
            // Read at this moment, not after the run, so that the value proves the root's pre-run
            // came first.
            tokenTypeAtPreRun = store.GetString("token.token_type");
            return vandrel::Error{};
          },
      .run =
          [this](cli::Command&, const cli::Args&) {
            ran.push_back("run");
            return vandrel::Error{};
          },
  }};
};

// The stage flag is missing on purpose. "pre-run" without "run" in the record places the required
// check between the two.
TEST(RootPreRun, RunsBeforeTheCommandsPreRunAndTheRequiredChecksAfterBoth) {
  RootFixture f;
  vandrel::Error err = f.Run({"--access-key", "k:s", "list", "stage", "-p", "p"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "required flag(s) \"stage\" not set");
  // The root's pre-run had put the key in place when the command's own pre-run ran.
  EXPECT_EQ(f.tokenTypeAtPreRun, "access-key");
  EXPECT_EQ(f.ran, std::vector<std::string>{"pre-run"});
  EXPECT_NE(f.parserErr.find("Error: required flag(s)"), std::string::npos);
}

// The key replaces the stored token in what the store returns, yet writing the store puts the
// stored token back in the file.
TEST(RootPreRun, AccessKeyServesTheRunAndIsNeverSaved) {
  const std::string file = R"({"token":{"token_type":"Bearer","access_token":"stored"}})";
  RootFixture f(file);
  testing_support::CapturedOutput output;
  ASSERT_FALSE(f.Run({"--debug", "--access-key", "k:s", "list", "stage", "-p", "p", "-s", "s"}));
  EXPECT_EQ(f.store.GetString("token.token_type"), "access-key");
  EXPECT_EQ(f.store.GetString("token.access_token"), "k:s");
  EXPECT_NE(output.Out().find("Access-Key set"), std::string::npos);
  // Write is called here by the test itself, after the run has set the key, since this is the
  // moment at which the key could reach the file.
  ASSERT_FALSE(f.store.Write());
  std::string saved = ReadText(f.dir / "config.json");
  EXPECT_EQ(saved.find("k:s"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"stored\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"Bearer\""), std::string::npos) << saved;
}

// Binding needs a flag absent from the line and a known key, either a non-empty PROJECT variable
// or a top-level "project" in the file. The value then comes from the active configuration's
// default_project, not from what made the key known: PROJECT=zzz with default p1 gives p1. With no
// default the flag is set to "", which still satisfies the required check.
TEST(RootPreRun, BindsTheProjectFlagToTheActiveDefaultProject) {
  const std::string withDefault = R"({"active_config":"default","configs":{"default":{"default_project":"p1"}}})";
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::map<std::string, std::string> env;
    cli::Args words;
    std::string project;   // the flag after the run
    bool requiredError;    // the parser's required-flag error for project
    bool bindingLine;      // "Binding flag: project" with --debug
  };
  const std::vector<Case> cases = {
      {"a known key takes the default project, not the variable", withDefault, {{"PROJECT", "zzz"}},
       {"list", "stage", "-s", "s"}, "p1", false, true},
      {"no default project: bound empty, so the required check passes", std::nullopt, {{"PROJECT", "zzz"}},
       {"list", "stage", "-s", "s"}, "", false, true},
      {"a top-level file key counts as known",
       R"({"project":"x","active_config":"default","configs":{"default":{"default_project":"p1"}}})",
       {}, {"list", "stage", "-s", "s"}, "p1", false, true},
      {"an unknown key leaves the flag alone", withDefault, {}, {"list", "stage", "-s", "s"}, "", true, false},
      {"an empty variable does not count", withDefault, {{"PROJECT", ""}}, {"list", "stage", "-s", "s"}, "", true,
       false},
      {"a flag given on the line is kept", withDefault, {{"PROJECT", "zzz"}},
       {"list", "stage", "-s", "s", "-p", "mine"}, "mine", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case, so that neither a bound flag nor the store's content carries
    // over to the next.
    RootFixture f(c.file, c.env);
    testing_support::CapturedOutput output;
    cli::Args words = c.words;
    // The binding shows itself in a debug line, so each case runs with --debug. A global flag may
    // stand before the command words.
    words.insert(words.begin(), "--debug");
    vandrel::Error err = f.Run(words);
    EXPECT_EQ(f.project, c.project);
    EXPECT_EQ(static_cast<bool>(err), c.requiredError) << err.Message();
    if (err) {
      EXPECT_EQ(err.Message(), "required flag(s) \"project\" not set");
    }
    EXPECT_EQ(output.Out().find("Binding flag: project") != std::string::npos, c.bindingLine) << output.Out();
  }
}

// "nothing" is no command below "list", so the subcommand stays empty, and for the bare root both
// names are empty. None of the three lines is an error.
TEST(RootPreRun, DebugLinesNameTheCommand) {
  struct Case {
    cli::Args words;
    std::string command, subcommand;
  };
  const std::vector<Case> cases = {
      {{"--debug", "list", "stage", "-p", "p", "-s", "s"}, "list", "stage"},
      {{"--debug", "list", "nothing"}, "list", ""},
      {{"--debug"}, "", ""},
  };
  const std::string lines[] = {"AutoCompleteRun: false\n", ShellLine(), "ActiveHelpEnabled: false\n"};
  for (const Case& c : cases) {
    RootFixture f;
    testing_support::CapturedOutput output;
    ASSERT_FALSE(f.Run(c.words));
    std::string out = output.Out();
    EXPECT_NE(out.find("Command: " + c.command + "\n"), std::string::npos) << out;
    // The line break belongs to the searched text: without it, "Subcommand: " would also match a
    // line that does name a subcommand.
    EXPECT_NE(out.find("Subcommand: " + c.subcommand + "\n"), std::string::npos) << out;
    for (const std::string& line : lines) {
      EXPECT_NE(out.find(line), std::string::npos) << out;
    }
  }
}

// The annotations replace the names "list" and "stage" in the debug lines. They are set after the
// fixture added the leaf and take effect because they are read during the run.
TEST(RootPreRun, NamesTheAnnotatedCommandWhenASubcommandIsGiven) {
  RootFixture f;
  f.leaf.annotations = {{"command", "config"}, {"subcommand", "cli"}};
  testing_support::CapturedOutput output;
  ASSERT_FALSE(f.Run({"--debug", "list", "stage", "-p", "p", "-s", "s"}));
  EXPECT_NE(output.Out().find("Command: config\n"), std::string::npos);
  EXPECT_NE(output.Out().find("Subcommand: cli\n"), std::string::npos);
}

// The run does three things that print under --debug: it sets the access key, binds the project
// flag and has a start-up line waiting. The missing -p is no error, as PROJECT makes the key
// known.
TEST(RootPreRun, WithoutDebugPrintsNothing) {
  RootFixture f(std::nullopt, {{"PROJECT", "zzz"}});
  testing_support::CapturedOutput output;
  commands::StartupDebugLog()("Migrating a to b");
  ASSERT_FALSE(f.Run({"--access-key", "k:s", "list", "stage", "-s", "s"}));
  EXPECT_EQ(output.Out(), "");
  EXPECT_EQ(output.Err(), "");
}

// The start-up line is logged before the words are parsed, when --debug is not yet known. It is
// held until then and comes out ahead of the run's own lines.
TEST(RootPreRun, StartupLinesShowOnceDebugIsOn) {
  RootFixture f;
  testing_support::CapturedOutput output;
  commands::StartupDebugLog()("Migrating a to b");
  ASSERT_FALSE(f.Run({"--debug", "list", "stage", "-p", "p", "-s", "s"}));
  std::string out = output.Out();
  size_t startup = out.find("Migrating a to b");
  ASSERT_NE(startup, std::string::npos) << out;
  EXPECT_LT(startup, out.find("Command: list"));
}

// The last word is the one being completed, here the empty value of -o, so both formats are
// offered. The parser's stream holds the candidates and the closing ":0" line and nothing else;
// debug lines go to the message output. The missing required flags do not stop a completion.
TEST(RootPreRun, CompletionRequestRunsIt) {
  RootFixture f;
  cli::AddCompletionCommands(*f.root);
  testing_support::CapturedOutput output;
  std::ostringstream out, err;
  ASSERT_FALSE(f.root->Execute({"__complete", "--debug", "list", "stage", "-o", ""}, cli::Io{out, err}));
  EXPECT_NE(output.Out().find("AutoCompleteRun: true"), std::string::npos);
  EXPECT_EQ(out.str(), "json\nyaml\n:0\n");
  EXPECT_TRUE(commands::IsAutoComplete);
}

// What the handler of a command bound by Handle found in its Env.
struct NoOptions {};
NoOptions noOptions;
std::string outputSeen, accessKeySeen;
// Copies the values out, so the test can compare them after the run.
vandrel::Error recordEnv(commands::Env& env, const NoOptions&) {
  outputSeen = env.output;
  accessKeySeen = env.accessKey;
  return {};
}

// Global flags are accepted before and after the command words. Without them the handler sees
// "table" and an empty key.
TEST(Handle, TheEnvCarriesTheParsesGlobalFlags) {
  struct Case {
    cli::Args words;
    std::string output, accessKey;
  };
  // The plain line last: a value left over from the run before would show there.
  const Case cases[] = {
      {{"-o", "json", "--access-key", "k:s", "list", "env"}, "json", "k:s"},
      {{"list", "env", "--output", "yaml"}, "yaml", ""},
      {{"list", "env"}, "table", ""},
  };
  for (const Case& c : cases) {
    // Declared before the fixture and so destroyed after it: the fixture's command tree refers to
    // this command.
    cli::Command envCmd{{.use = "env", .run = commands::Handle(noOptions, recordEnv)}};
    RootFixture f;
    f.group.AddCommand(envCmd);
    ASSERT_FALSE(f.Run(c.words)) << f.parserErr;
    EXPECT_EQ(outputSeen, c.output);
    EXPECT_EQ(accessKeySeen, c.accessKey);
  }
}

// Such a command keeps standard output for its protocol, where even one debug line would break the
// reader. This goes through commands::Execute, which looks at the annotation before messages are
// printed.
TEST(Execute, ProtocolCommandsSendEveryMessageLineToStandardError) {
  RootFixture f;
  // The annotation's presence counts; its value is empty.
  f.leaf.annotations[commands::kProtocolOnStdout] = "";
  testing_support::CapturedOutput output;
  ASSERT_FALSE(commands::Execute(*f.root, {"--debug", "list", "stage", "-p", "p", "-s", "s"}));
  EXPECT_EQ(output.Out(), "");
  EXPECT_NE(output.Err().find(ShellLine()), std::string::npos);
}

// The same words without the annotation, which shows that the redirection comes from it and not
// from commands::Execute in general.
TEST(Execute, OtherCommandsKeepMessageLinesOnStandardOutput) {
  RootFixture f;
  testing_support::CapturedOutput output;
  ASSERT_FALSE(commands::Execute(*f.root, {"--debug", "list", "stage", "-p", "p", "-s", "s"}));
  EXPECT_NE(output.Out().find(ShellLine()), std::string::npos);
  EXPECT_EQ(output.Err(), "");
}

// Covers every top-level group of the real tree, so a new group has to follow the same rule and
// the expected count has to change with it.
TEST(Groups, ShowHelpForAnUnknownWordAndRefuseNone) {
  utils::ConfigStore store(support::FakeEnv({}));
  auto root = commands::NewRootCmd(store);
  commands::InitGroups();
  commands::addSubcommands(*root);
  ASSERT_EQ(root->Commands().size(), 21u);
  for (const cli::Command* group : root->Commands()) {
    SCOPED_TRACE(group->Name());
    std::ostringstream out, err;
    // An unknown word is answered with the group's exact help text and no error, while the group's
    // name alone is refused with an error on the parser's error stream.
    EXPECT_FALSE(root->Execute({group->Name(), "nothing"}, cli::Io{out, err}));
    EXPECT_EQ(out.str(), group->HelpText());
    std::ostringstream out2, err2;
    vandrel::Error none = root->Execute({group->Name()}, cli::Io{out2, err2});
    EXPECT_TRUE(none);
    EXPECT_NE(err2.str().find("Error: "), std::string::npos);
  }
}

}  // namespace
