/*
 * Sends __complete requests, as a shell would, and compares the whole answer: one candidate per
 * line, a tab before its description, then a colon and the directive's number. The words after
 * __complete are the line typed so far, and the last one is the word being completed. The earlier
 * words are parsed first, so completers can read the flag variables of the tree they belong to. A
 * map takes the place of the process environment, and the last test checks the generated shell
 * scripts.
 */
#include <gtest/gtest.h>

#include <map>

#include "cli/completion.hpp"
#include "sample_tree.hpp"

namespace {

using Words = std::vector<std::string>;

class CompletionTree : public cli_test::SampleTree {
 public:
  CompletionTree() {
    // The returned pointer points into the map and holds only until that entry changes, so the
    // environment is filled before a run.
    cli::AddCompletionCommands(root, [this](const char* name) -> const char* {
      auto it = environment.find(name);
      return it == environment.end() ? nullptr : it->second.c_str();
    });
    // The typed part is ignored: --output=y still gets both json and yaml, so a completer's
    // candidates go out unfiltered.
    root.RegisterFlagCompletion("output", [](cli::Command&, const cli::Args&, const std::string&) {
      return cli::Completions{{"json", "yaml"}};
    });
    // Completers read the flags already typed from their variables.
    stage.RegisterFlagCompletion("stage", [this](cli::Command&, const cli::Args&, const std::string&) {
      return cli::Completions{{"stage-of-" + project}};
    });
    stage.valid_args_function = [this](cli::Command& c, const cli::Args& args, const std::string& word) {
      // The first candidate spells out what the completer was given: for -pshop x ab it is
      // stage:shop:1:ab, one finished argument and ab in progress.
      return cli::Completions{{c.Name() + ":" + project + ":" + std::to_string(args.size()) + ":" + word,
                               "uid\tThe Name", std::string(cli::kActiveHelpMarker) + "a hint"},
                              cli::Directive::NoSpace};
    };
  }
  std::map<std::string, std::string> environment;
};

struct Case {
  Words words;  // after "__complete"
  std::string out;
};

TEST(Completion, AnswersForEachKindOfWord) {
  // A flag already given, such as -p x, is left out of the offers unless it takes a list, and the
  // hidden command secret is not among the commands offered.
  const Case cases[] = {
      {{"list", "stage", "-o", ""}, "json\nyaml\n:0\n"},
      {{"-o", ""}, "json\nyaml\n:0\n"},
      {{"list", "stage", "--output=y"}, "json\nyaml\n:0\n"},
      {{"list", "stage", "-o=j"}, "json\nyaml\n:0\n"},
      {{"list", "stage", "-p", ""}, ":0\n"},  // no completer registered: the shell may offer files
      {{"list", "stage", "-p", "shop", "-s", ""}, "stage-of-shop\n:0\n"},
      {{"list", "stage", "-pshop", "x", "ab"}, "stage:shop:1:ab\nuid\tThe Name\n_activeHelp_ a hint\n:2\n"},
      {{"list", ""}, "config-data\tList config data\nproject\tList projects\nstage\tList stages\n:4\n"},
      {{"li"}, "list\tList/get existing resources\n:4\n"},
      {{""}, "completion\tGenerate the autocompletion script for the specified shell\ncreate\tCreate new resources\n"
             "list\tList/get existing resources\nserve\tServe\n:4\n"},
      {{"list", "stage", "--p"}, "--project\tname of the project\n:4\n"},
      {{"list", "stage", "-p", "x", "-"},
       "--archived\tlist archived stages\n--help\thelp for stage\n-h\thelp for stage\n--stage\tname of the stage\n"
       "-s\tname of the stage\n--access-key\taccess key i.e. '<key-id>:<secret>'\n--debug\tdebug output\n"
       "--output\traw output type (table/json/yaml)\n-o\traw output type (table/json/yaml)\n:4\n"},
      {{"create", "stage", "--env", "a", "--e"}, "--env\tenvironment entry, one per flag\n:4\n"},  // lists repeat
      {{"list", "stage", "--", "-"}, "stage::0:-\nuid\tThe Name\n_activeHelp_ a hint\n:2\n"},
      {{"list", "stage", "--bogus", ""}, ":1\n"},
  };
  for (const auto& c : cases) {
    CompletionTree tree;
    Words words{"__complete"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    auto r = tree.Run(words);
    ASSERT_FALSE(r.error) << testing::PrintToString(c.words) << r.error.Message();
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.words);
  }
}

TEST(Completion, EnvironmentSwitches) {
  CompletionTree tree;
  tree.environment["VANDREL_ACTIVE_HELP"] = "0";
  tree.environment["VANDREL_COMPLETION_DESCRIPTIONS"] = "false";
  auto r = tree.Run({"__complete", "list", "stage", ""});
  // The first switch drops the active help line, the second cuts uid and its description down to
  // uid.
  EXPECT_EQ(r.out, "stage::0:\nuid\n:2\n");
  EXPECT_EQ(r.err, "Completion ended with directive: 2\n");
}

TEST(Completion, RunsThePersistentPreRunAfterParsingAndNoPreRun) {
  CompletionTree tree;
  bool debugSeen = false;
  std::string path;
  tree.root.persistent_pre_run = [&](cli::Command& c, const cli::Args&) -> vandrel::Error {
    // debug is true here only if the typed line was parsed before the hook ran.
    debugSeen = tree.debug;
    path = c.CommandPath();
    return {};
  };
  auto r = tree.Run({"__complete", "list", "stage", "--debug", "-p", "shop", ""});
  ASSERT_FALSE(r.error);
  EXPECT_TRUE(debugSeen);
  // The hook gets the __complete command, not stage, so a hook that looks at its command's path
  // can tell a completion from a real run.
  EXPECT_EQ(path, "vandrel __complete");
  EXPECT_TRUE(tree.events.empty());  // neither the stage's pre-run nor its handler ran

  // Persistent flags before the request word work as well.
  CompletionTree other;
  r = other.Run({"--debug", "__complete", "list", "stage", "-o", ""});
  EXPECT_EQ(r.out, "json\nyaml\n:0\n");
}

TEST(Completion, ScriptsAndVisibility) {
  CompletionTree tree;
  EXPECT_EQ(tree.root.UsageText().find("__complete"), std::string::npos);
  for (const char* shell : {"bash", "zsh", "fish", "powershell"}) {
    auto r = tree.Run({"completion", shell});
    ASSERT_FALSE(r.error) << shell;
    EXPECT_NE(r.out.find(" __complete "), std::string::npos) << shell;
    EXPECT_EQ(r.out.find("@PROG@"), std::string::npos) << shell;
    EXPECT_EQ(r.out.find("@FUNC@"), std::string::npos) << shell;
  }
  auto r = tree.Run({"completion", "tcsh"});
  EXPECT_FALSE(r.error);  // no handler: the command prints its help
  EXPECT_NE(r.out.find("Available Commands:\n  bash"), std::string::npos);
}

}  // namespace
