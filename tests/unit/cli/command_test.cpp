/*
 * Runs whole command lines through the sample tree and checks the phases that ran, the error that
 * came back and the text on each stream. A line goes through parsing, the nearest persistent
 * pre-run, the command's own pre-run, the checks on required and mutually exclusive flags, and
 * last the handler; an error at one step keeps the later ones from running. A help request ends
 * the line before the hooks. The hooks write to the tree's shared event list, which keeps its
 * entries between runs, so most scenarios build a tree of their own.
 */
#include <gtest/gtest.h>

#include "sample_tree.hpp"

namespace {

using cli_test::SampleTree;
using Words = std::vector<std::string>;

TEST(Command, GroupAndRootWordRules) {
  struct Case {
    Words words;
    std::string error;     // empty: the run succeeds
    bool printsListHelp;   // the group's help on the output stream
  };
  // The list group takes an unknown word as an argument and shows its help, while the root refuses
  // it; list with no word at all fails its minimum of one.
  const Case cases[] = {
      {{"list", "nothing"}, "", true},
      {{"list", "nothing", "-o", "json"}, "", true},
      {{"list"}, "requires at least 1 arg(s), only received 0", false},
      {{"nothing"}, "unknown command \"nothing\" for \"vandrel\"", false},
      {{"lst"}, "unknown command \"lst\" for \"vandrel\"\n\nDid you mean this?\n\tlist\n", false},
      {{"list", "config-data"}, "accepts 1 arg(s), received 0", false},
      {{"list", "config-data", "a", "b"}, "accepts 1 arg(s), received 2", false},
      {{"create", "stage", "--type", "dev", "a", "b"}, "accepts between 0 and 1 arg(s), received 2", false},
      {{"serve", "extra"}, "unknown command \"extra\" for \"vandrel serve\"", false},
      {{"list", "project", "extra"}, "", false},  // a leaf without a check ignores extra words
  };
  for (const auto& c : cases) {
    SampleTree tree;
    auto r = tree.Run(c.words);
    EXPECT_EQ(r.error.Message(), c.error) << testing::PrintToString(c.words);
    // rfind with position 0 looks only at the start, so this is a prefix test that ignores the
    // rest of the help.
    EXPECT_EQ(r.out.rfind("List/get existing resources\n\nUsage:\n  vandrel list [flags]\n", 0) == 0, c.printsListHelp)
        << testing::PrintToString(c.words) << r.out;
  }
}

TEST(Command, ErrorsPrintErrorAndUsageOnTheErrorStream) {
  SampleTree tree;
  auto r = tree.Run({"list", "config-data"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: accepts 1 arg(s), received 0\n" + tree.configData.UsageText() + "\n");
  EXPECT_EQ(tree.configData.UsageText().rfind("Usage:\n  vandrel list config-data <config> [flags]\n", 0), 0u);

  // A handler's error reaches the caller unprinted, for the caller's reporter.
  r = tree.Run({"serve"});
  EXPECT_EQ(r.error.Message(), "serving failed");
  // HookFailure tells a handler's error from one the parser has already printed, so the caller can
  // report it once.
  EXPECT_TRUE(r.error.As<cli::HookFailure>());
  EXPECT_EQ(r.err, "");
}

TEST(Command, PhaseOrderAndRequiredAfterPreRun) {
  {
    SampleTree tree;
    auto r = tree.Run({"list", "stage", "-p", "shop"});
    EXPECT_EQ(r.error.Message(), "required flag(s) \"stage\" not set");
    EXPECT_EQ(tree.events, (Words{"persistent-pre-run:stage", "pre-run:stage"}));
  }
  {
    SampleTree tree;
    auto r = tree.Run({"list", "stage"});
    EXPECT_EQ(r.error.Message(), "required flag(s) \"project\", \"stage\" not set");
  }
  {
    SampleTree tree;
    auto r = tree.Run({"list", "project", "--all", "--archived"});
    EXPECT_EQ(r.error.Message(), "flags --all and --archived cannot be used together");
    EXPECT_EQ(tree.events, (Words{"persistent-pre-run:project", "pre-run:project"}));
  }
  {
    // The root's pre-run sets the project as the configuration would; that counts as given.
    SampleTree tree;
    tree.root.persistent_pre_run = [&](cli::Command& c, const cli::Args&) -> vandrel::Error {
      cli::Flag* project = c.LookupFlag("project");
      if (project != nullptr && !project->Changed()) return c.SetFlag("project", "from-config");
      return {};
    };
    // The alias stages is recorded as stage, and the hook put in place above records nothing, so
    // only two events follow.
    auto r = tree.Run({"list", "stages", "-s", "dev", "x"});
    ASSERT_FALSE(r.error) << r.error.Message();
    EXPECT_EQ(tree.project, "from-config");
    EXPECT_EQ(tree.events, (Words{"pre-run:stage x", "run:stage x"}));
  }
  {
    // An explicitly empty value counts as given.
    SampleTree tree;
    auto r = tree.Run({"list", "stage", "--project=", "-s", "dev"});
    ASSERT_FALSE(r.error) << r.error.Message();
    EXPECT_TRUE(tree.stage.LookupFlag("project")->Changed());
    EXPECT_EQ(tree.project, "");
  }
  {
    // Only the nearest persistent pre-run runs.
    SampleTree tree;
    tree.list.persistent_pre_run = tree.Record("group-persistent-pre-run");
    auto r = tree.Run({"list", "project"});
    ASSERT_FALSE(r.error);
    EXPECT_EQ(tree.events, (Words{"group-persistent-pre-run:project", "pre-run:project", "run:project"}));
  }
  {
    // A failing hook stops the run before the later phases.
    SampleTree tree;
    tree.stage.pre_run = [](cli::Command&, const cli::Args&) { return vandrel::NewError("not logged in"); };
    auto r = tree.Run({"list", "stage", "-p", "p", "-s", "s"});
    EXPECT_EQ(r.error.Message(), "not logged in");
    EXPECT_EQ(tree.events, Words{"persistent-pre-run:stage"});
    // The caller reports a hook's failure: the parser prints neither "Error:" nor the usage.
    EXPECT_TRUE(r.error.As<cli::HookFailure>());
    EXPECT_EQ(r.err, "");
  }
}

TEST(Command, HelpShortCircuitsEverything) {
  for (const Words& words : {Words{"list", "stage", "-h"}, Words{"list", "stage", "--help"},
                             Words{"-h", "list", "stage"}, Words{"list", "stage", "--help", "extra", "words"}}) {
    SampleTree tree;
    auto r = tree.Run(words);
    ASSERT_FALSE(r.error) << testing::PrintToString(words) << r.error.Message();
    EXPECT_TRUE(tree.events.empty());
    EXPECT_EQ(r.out, tree.stage.HelpText());
    EXPECT_EQ(r.err, "");
  }
  // A command without a handler prints its help too.
  SampleTree tree;
  // create asks for at least one argument, yet without a handler its help comes first and no count
  // error is raised.
  auto r = tree.Run({"create"});
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.out, tree.create.HelpText());
}

TEST(Command, RootAloneAndHiddenCommandsStillRun) {
  SampleTree tree;
  auto r = tree.Run({});
  ASSERT_FALSE(r.error);
  EXPECT_EQ(tree.events, (Words{"persistent-pre-run:vandrel", "run:vandrel"}));
  r = tree.Run({"secret"});
  ASSERT_FALSE(r.error);
  // The list still holds the events of the first run, so only the last entry is looked at.
  EXPECT_EQ(tree.events.back(), "run:secret");
}

TEST(Command, FlagsByNameAcrossLocalAndInherited) {
  SampleTree tree;
  EXPECT_NE(tree.stage.LookupFlag("output"), nullptr);
  EXPECT_NE(tree.stage.LookupFlag("project"), nullptr);
  // version is a local flag of the root, and only persistent flags are inherited.
  EXPECT_EQ(tree.stage.LookupFlag("version"), nullptr);
  std::vector<std::string> names;
  for (cli::Flag* f : tree.stage.AllFlags()) names.push_back(f->name);
  // help comes first, then the command's own flags and the root's persistent ones, both in the
  // order of registration and not by name.
  EXPECT_EQ(names, (Words{"help", "project", "stage", "archived", "debug", "access-key", "output"}));
  EXPECT_TRUE(tree.stage.SetFlag("nope", "x"));
  EXPECT_EQ(tree.stage.SetFlag("output", "JSON").Message(), "must be one of 'table', 'json' or 'yaml'");
  // A refused value must not mark the flag as given, because that mark is what the check for
  // required flags goes by.
  EXPECT_FALSE(tree.stage.LookupFlag("output")->Changed());
}

// A misspelt flag name in a registration is a mistake in the program: it stops at start-up.
TEST(CommandDeathTest, RegisteringAnUnknownFlagStopsNamingIt) {
  // The tree is built inside the statement because the death test runs that in a child process;
  // the second argument is a regular expression matched against its error output.
  EXPECT_DEATH(SampleTree().stage.MarkFlagRequired("projet"), "flag --projet of command .*stage is not defined");
  EXPECT_DEATH(SampleTree().stage.MarkFlagsMutuallyExclusive({"project", "nope"}), "flag --nope of command");
  EXPECT_DEATH(SampleTree().stage.RegisterFlagCompletion("nope", nullptr), "flag --nope of command");
}

}  // namespace
