/*
 * Checks how a line is split into command words, flags and arguments, and the exact message for
 * each kind of refused line. A flag's value goes into the variable of the sample tree it is bound
 * to, so the tests read results from there, and use the event list to see whether a handler ran.
 * Parsing comes before the hooks, so a refused line must leave that list empty. The list is not
 * cleared between runs of one tree, so each table case gets a new one.
 */
#include <gtest/gtest.h>

#include "sample_tree.hpp"

namespace {

using cli_test::SampleTree;
using Words = std::vector<std::string>;

struct OutputCase {
  Words words;
  std::string output;
};

TEST(Parse, EverySpellingOfAValuedFlag) {
  const OutputCase cases[] = {
      {{"-o", "json", "list", "project"}, "json"},
      {{"-ojson", "list", "project"}, "json"},
      {{"-o=yaml", "list", "project"}, "yaml"},
      {{"--output=json", "list", "project"}, "json"},
      {{"--output", "yaml", "list", "project"}, "yaml"},
      {{"list", "-o", "json", "project"}, "json"},
      {{"list", "project", "--output", "json"}, "json"},
      {{"list", "project"}, "table"},
      {{"--debug", "-o", "json", "list", "project", "-o", "yaml"}, "yaml"},  // the last one wins
  };
  for (const auto& c : cases) {
    SampleTree tree;
    auto r = tree.Run(c.words);
    ASSERT_FALSE(r.error) << testing::PrintToString(c.words) << ": " << r.error.Message();
    EXPECT_EQ(tree.output.String(), c.output) << testing::PrintToString(c.words);
    EXPECT_EQ(tree.events.back(), "run:project") << testing::PrintToString(c.words);
  }
}

TEST(Parse, BooleansCombineAndTakeNoWord) {
  SampleTree tree;
  // In -ho the h takes no value, so reading goes on to o, which needs one and finds no word left;
  // that error wins over the help request.
  auto r = tree.Run({"create", "stage", "--type", "dev", "--debug=false", "-ho"});
  EXPECT_EQ(r.error.Message(), "flag needs an argument: 'o' in -o");

  SampleTree again;
  r = again.Run({"-vh"});  // -v and -h together: help wins, the root handler does not run
  ASSERT_FALSE(r.error) << r.error.Message();
  EXPECT_TRUE(again.version);
  EXPECT_TRUE(again.events.empty());
  EXPECT_NE(r.out.find("Usage:"), std::string::npos);

  SampleTree third;
  // "false" is a word of its own, not the flag's value, so it is the (unknown) command word.
  r = third.Run({"--debug", "false", "list", "project"});
  EXPECT_EQ(r.error.Message(), "unknown command \"false\" for \"vandrel\"");
  EXPECT_TRUE(third.debug);
}

TEST(Parse, DashEndsFlagsAndIsCounted) {
  SampleTree tree;
  // -2 is none of the values expected below, so a handler that did not run would be noticed.
  int atDash = -2;
  tree.createStage.run = [&](cli::Command& c, const cli::Args& args) -> vandrel::Error {
    atDash = c.ArgsLenAtDash();
    tree.events.push_back(testing::PrintToString(args));
    return {};
  };
  // The leaf allows one argument at most, and the next line passes five.
  tree.createStage.args = cli::ArbitraryArgs;
  auto r = tree.Run({"create", "stage", "web", "--type", "qa", "--", "ls", "-la", "--type", "x"});
  ASSERT_FALSE(r.error) << r.error.Message();
  // One argument, web, stands before the dashes; with none before them the count is 0, and -1 says
  // that the line has no dashes.
  EXPECT_EQ(atDash, 1);
  EXPECT_EQ(tree.stageType.String(), "qa");
  EXPECT_EQ(tree.events.back(), testing::PrintToString(Words{"web", "ls", "-la", "--type", "x"}));

  r = tree.Run({"create", "stage", "--type", "qa", "--", "web"});
  ASSERT_FALSE(r.error);
  EXPECT_EQ(atDash, 0);

  r = tree.Run({"create", "stage", "--type", "qa", "web"});
  ASSERT_FALSE(r.error);
  EXPECT_EQ(atDash, -1);
}

TEST(Parse, ListsIntsAndDefaults) {
  SampleTree tree;
  // Registering a flag writes its default to the variable, so it is there before any line is run.
  EXPECT_EQ(tree.scopes, Words{"openid"});
  EXPECT_EQ(tree.tail, 100);
  auto r = tree.Run({"create", "stage", "--type=prod", "-e", "A=1,B=2", "--env", "C=3", "--query", "a,b", "-q",
                     "c", "--oauth-scope", "email", "--tail", "-5"});
  ASSERT_FALSE(r.error) << r.error.Message();
  // --env keeps each word whole, comma included, while --query splits at commas and appends what
  // later occurrences bring.
  EXPECT_EQ(tree.env, (Words{"A=1,B=2", "C=3"}));
  EXPECT_EQ(tree.query, (Words{"a", "b", "c"}));
  EXPECT_EQ(tree.scopes, Words{"email"});  // the first occurrence replaces the default
  // The word after --tail is its value even when it starts with a dash.
  EXPECT_EQ(tree.tail, -5);
}

struct ErrorCase {
  Words words;
  std::string message;
};

TEST(Parse, RefusedLinesAndTheirMessages) {
  const ErrorCase cases[] = {
      {{"list", "project", "--bogus"}, "unknown flag: --bogus"},
      {{"list", "project", "-x"}, "unknown shorthand flag: 'x' in -x"},
      {{"list", "project", "-ox"}, "invalid argument \"x\" for \"-o, --output\" flag: must be one of 'table', 'json' or 'yaml'"},
      {{"-o", "JSON", "list", "project"},
       "invalid argument \"JSON\" for \"-o, --output\" flag: must be one of 'table', 'json' or 'yaml'"},
      {{"list", "project", "--output"}, "flag needs an argument: --output"},
      {{"list", "project", "---x"}, "bad flag syntax: ---x"},
      {{"list", "project", "--debug=maybe"}, "invalid argument \"maybe\" for \"--debug\" flag: not a boolean"},
      {{"list", "--version"}, "unknown flag: --version"},  // root-only
      {{"list", "project", "-v"}, "unknown shorthand flag: 'v' in -v"},
      {{"create", "stage", "--type", "production"},
       "invalid argument \"production\" for \"--type\" flag: must be one of 'dev', 'qa' or 'prod'"},
      {{"create", "stage", "--tail", "ten"}, "invalid argument \"ten\" for \"--tail\" flag: not an integer"},
      {{"create", "stage", "--tail", "2147483648"},
       "invalid argument \"2147483648\" for \"--tail\" flag: out of range for a 32-bit integer"},
      {{"create", "stage", "--tail", "1.5"}, "invalid argument \"1.5\" for \"--tail\" flag: not an integer"},
      {{"create", "stage", "--tail="}, "invalid argument \"\" for \"--tail\" flag: not an integer"},
  };
  for (const auto& c : cases) {
    SampleTree tree;
    auto r = tree.Run(c.words);
    EXPECT_EQ(r.error.Message(), c.message) << testing::PrintToString(c.words);
    EXPECT_TRUE(tree.events.empty()) << testing::PrintToString(c.words);
  }
}

TEST(Parse, IntegerEdges) {
  // The smallest value is written as a difference because 2147483648 alone does not fit a 32-bit
  // int.
  const std::pair<std::string, std::int32_t> accepted[] = {
      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"+7", 7}, {"0", 0}};
  for (const auto& [word, value] : accepted) {
    SampleTree tree;
    auto r = tree.Run({"create", "stage", "--type", "dev", "--tail", word});
    ASSERT_FALSE(r.error) << word << ": " << r.error.Message();
    EXPECT_EQ(tree.tail, value);
  }
  // A refused number leaves the default of 100 in place.
  for (const char* word : {"+-1", "-", " 1", "1 ", "0x10"}) {
    SampleTree tree;
    auto r = tree.Run({"create", "stage", "--type", "dev", "--tail", word});
    EXPECT_TRUE(r.error) << word;
    EXPECT_EQ(tree.tail, 100) << word;
  }
}

TEST(Parse, RefusedSecondWordStopsTheRunAndKeepsTheFirst) {
  SampleTree tree;
  // Values are stored as they are read: dev is already in the variable when bogus is refused, and
  // no hook runs with it.
  auto r = tree.Run({"create", "stage", "--type", "dev", "--type", "bogus"});
  EXPECT_TRUE(r.error);
  EXPECT_EQ(tree.stageType.String(), "dev");
  EXPECT_TRUE(tree.events.empty());
  r = tree.Run({"create", "stage", "--type", "dev", "--type", "qa"});
  EXPECT_FALSE(r.error);
  EXPECT_EQ(tree.stageType.String(), "qa");
}

}  // namespace
