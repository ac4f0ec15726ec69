/*
 * Builds a command tree for the tests of the command line and runs lines through it. The
 * constructor ties each flag it registers to a member variable and then joins the commands; Run
 * executes the root with its own output streams, and hooks made by Record append to the shared
 * event list. Flags and hooks hold addresses inside the object, so a tree must stay where it was
 * built. Events pile up over several runs, while the captured output starts empty each time.
 */
#pragma once
// A small tree shaped like the program's: a root with persistent flags and a root-only flag, a
// group with leaves, and hooks that record the order in which they ran.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/args.hpp"
#include "cli/command.hpp"
#include "cli/completion.hpp"
#include "flags/output.hpp"
#include "flags/stage.hpp"

namespace cli_test {

struct RunResult {
  vandrel::Error error;
  std::string out;
  std::string err;
};

class SampleTree {
 public:
  SampleTree() {
    (void)output.Set("table");  // a valid word
    root.PersistentFlags().Bool(&debug, "debug", "", false, "debug output");
    root.PersistentFlags().String(&accessKey, "access-key", "", "", "access key i.e. '<key-id>:<secret>'");
    root.PersistentFlags().Var(&output, "output", "o", "raw output type (table/json/yaml)");
    // Registered on the root alone and not as persistent, so list --version is an unknown flag.
    root.Flags().Bool(&version, "version", "v", false, "display version");

    stage.Flags().String(&project, "project", "p", "", "name of the project");
    stage.Flags().String(&stageName, "stage", "s", "", "name of the stage");
    stage.Flags().Bool(&archived, "archived", "", false, "list archived stages");
    // The flag must be registered first: marking an unknown name ends the program.
    stage.MarkFlagRequired("project");
    stage.MarkFlagRequired("stage");

    projectCmd.Flags().Bool(&all, "all", "", false, "list all projects");
    // Shares its variable with the flag of the same name on stage; one run reaches only one of the
    // two.
    projectCmd.Flags().Bool(&archived, "archived", "", false, "list archived projects");
    projectCmd.MarkFlagsMutuallyExclusive({"all", "archived"});

    createStage.Flags().Var(&stageType, "type", "", "type of the stage to create (dev/qa/prod)");
    createStage.Flags().StringArray(&env, "env", "e", {}, "environment entry, one per flag");
    createStage.Flags().StringSlice(&query, "query", "q", {}, "query entries, comma-separated");
    createStage.Flags().StringArray(&scopes, "oauth-scope", "", {"openid"}, "scope to ask for");
    createStage.Flags().Int32(&tail, "tail", "", 100, "lines to show");
    createStage.Flags().String(&secret, "secret", "", "", "not shown").hidden = true;
    createStage.MarkFlagRequired("type");

    root.AddCommand(list);
    list.AddCommand(stage);
    list.AddCommand(projectCmd);
    list.AddCommand(configData);
    root.AddCommand(create);
    create.AddCommand(createStage);
    root.AddCommand(serve);
    root.AddCommand(secretCmd);
  }

  RunResult Run(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    vandrel::Error e = root.Execute(words, cli::Io{out, err});
    return {e, out.str(), err.str()};
  }

  // The command's name is read when the hook runs, so a persistent hook of the root names the
  // command that was asked for: list stage gives persistent-pre-run:stage, and arguments follow
  // after spaces, as in run:stage x.
  cli::Handler Record(std::string what) {
    return [this, what](cli::Command& command, const cli::Args& args) -> vandrel::Error {
      std::string event = what + ":" + command.Name();
      for (const std::string& a : args) event += " " + a;
      events.push_back(event);
      return {};
    };
  }

  bool debug = false;
  std::string accessKey;
  flags::Output output;
  bool version = false;
  std::string project, stageName;
  bool archived = false, all = false;
  flags::Stage stageType;
  std::vector<std::string> env, query, scopes;
  // Registration overwrites this 0 with the flag's default of 100.
  std::int32_t tail = 0;
  std::string secret;
  std::vector<std::string> events;

  // The commands come after the variables, so they are destroyed before the variables their flags
  // and hooks point to.
  cli::Command root{{
      .use = "vandrel",
      .short_help = "Vandrel CLI",
      .long_help = "The Vandrel command line interface",
      .persistent_pre_run = Record("persistent-pre-run"),
      .run = Record("run"),
  }};
  // With a minimum of one word and help as its handler, a bare list is an error and an unknown
  // word below it prints the help.
  cli::Command list{{
      .use = "list",
      .short_help = "List/get existing resources",
      .args = cli::MinimumNArgs{1},
      .run = cli::ShowHelp,
  }};
  cli::Command stage{{
      .use = "stage",
      .short_help = "List stages",
      .long_help = "Lists all stages of a project.",
      .example = "  vandrel list stage -p my-project",
      .aliases = {"stages"},
      .pre_run = Record("pre-run"),
      .run = Record("run"),
  }};
  cli::Command projectCmd{{
      .use = "project",
      .short_help = "List projects",
      .pre_run = Record("pre-run"),
      .run = Record("run"),
  }};
  cli::Command configData{{
      .use = "config-data <config>",
      .short_help = "List config data",
      .args = cli::ExactArgs{1},
      .run = Record("run"),
  }};
  cli::Command create{{.use = "create", .short_help = "Create new resources", .args = cli::MinimumNArgs{1}}};
  cli::Command createStage{{
      .use = "stage <stage>",
      .short_help = "Create a stage",
      .args = cli::RangeArgs{0, 1},
      .run = Record("run"),
  }};
  cli::Command serve{{
      .use = "serve",
      .short_help = "Serve",
      .silence_usage = true,
      .args = cli::NoArgs,
      .run = [](cli::Command&, const cli::Args&) { return vandrel::NewError("serving failed"); },
  }};
  cli::Command secretCmd{{.use = "secret", .short_help = "Hidden one", .hidden = true, .run = Record("run")}};
};

}  // namespace cli_test
