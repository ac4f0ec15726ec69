/*
 * Compares the help and usage texts of the sample tree with whole expected texts, so spacing,
 * blank lines and order all count. The expected texts repeat words from the tree's definitions and
 * must change together with them. No command line is run: the texts come straight from the command
 * objects.
 */
#include <gtest/gtest.h>

#include "sample_tree.hpp"

namespace {

using cli_test::SampleTree;

TEST(Help, RootHelp) {
  SampleTree tree;
  // Commands and flags are sorted by name here, although debug is registered before access-key;
  // the hidden command secret is left out.
  EXPECT_EQ(tree.root.HelpText(), R"(The Vandrel command line interface

Usage:
  vandrel [flags]
  vandrel [command]

Available Commands:
  create      Create new resources
  list        List/get existing resources
  serve       Serve

Flags:
      --access-key string   access key i.e. '<key-id>:<secret>'
      --debug               debug output
  -h, --help                help for vandrel
  -o, --output Output       raw output type (table/json/yaml) (default table)
  -v, --version             display version

Use "vandrel [command] --help" for more information about a command.
)");
}

TEST(Help, LeafHelpWithAliasesExampleAndInheritedFlags) {
  SampleTree tree;
  // Each flag section sets its own column width: the longest entry is followed by three spaces,
  // and the others are padded to match.
  EXPECT_EQ(tree.stage.HelpText(), R"(Lists all stages of a project.

Usage:
  vandrel list stage [flags]

Aliases:
  stage, stages

Examples:
  vandrel list stage -p my-project

Flags:
      --archived         list archived stages
  -h, --help             help for stage
  -p, --project string   name of the project
  -s, --stage string     name of the stage

Global Flags:
      --access-key string   access key i.e. '<key-id>:<secret>'
      --debug               debug output
  -o, --output Output       raw output type (table/json/yaml) (default table)
)");
}

TEST(Help, PlaceholdersDefaultsAndHiddenFlags) {
  SampleTree tree;
  // Placeholders come from the value's type, bool flags have none, zero defaults are not shown,
  // hidden flags are left out.
  EXPECT_EQ(tree.createStage.UsageText(), R"(Usage:
  vandrel create stage <stage> [flags]

Flags:
  -e, --env stringArray           environment entry, one per flag
  -h, --help                      help for stage
      --oauth-scope stringArray   scope to ask for (default [openid])
  -q, --query strings             query entries, comma-separated
      --tail int32                lines to show (default 100)
      --type StageType            type of the stage to create (dev/qa/prod)

Global Flags:
      --access-key string   access key i.e. '<key-id>:<secret>'
      --debug               debug output
  -o, --output Output       raw output type (table/json/yaml) (default table)
)");

  // A string default is quoted.
  std::string name;
  // The flag is added after the tree is built and still shows up, as the usage text is made from
  // the flags present when it is asked for.
  tree.configData.Flags().String(&name, "name", "n", "main", "the name");
  EXPECT_NE(tree.configData.UsageText().find("  -n, --name string   the name (default \"main\")\n"), std::string::npos);
}

}  // namespace
