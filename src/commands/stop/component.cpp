/*
 * Stops one component with a single POST. AddComponent ties the flags and completions to
 * componentOptions and adds the command to its group; at run time Handle passes that object, with
 * the argument filled in, to runStopComponent. The --kill switch does two jobs there: it goes into
 * the request, and it picks the verb of the texts the user sees.
 */
#include "commands/stop/component.hpp"

#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::stop {

namespace {

// The completions hold pointers to project and stage in here, so the object has to live as long as
// the command does.
ComponentOptions componentOptions;

cli::Command componentCmd{{
    .use = "component <component>",
    .short_help = "Stop a component",
    .long_help = "Stops a provided component, with option for graceful shutdown or immediate termination. If a "
                 "component is scheduled on a regular basis, only its scheduling is suspended and any potentially "
                 "running instances will still run to completion, unless --kill is also provided.",
    .example = "  vandrel stop component my-component -p my-project -s my-stage\n"
               "  vandrel stop component my-component -p my-project -s my-stage --kill",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(componentOptions, runStopComponent, &ComponentOptions::component),
}};

}  // namespace

vandrel::Error runStopComponent(Env& env, const ComponentOptions& options) {
  // Chosen before the call because both the success line and the doubtful-failure text use it:
  // with --kill, my-component gives "Component 'my-component' has been killed" and "the component
  // may have been killed"; without it both say "stopped".
  std::string done = options.kill ? "killed" : "stopped";
  // The switch is always sent, false too: the platform's default is not ours to rely on.
  return RunProjectChange(env, options.project, {{"--stage", options.stage}, {"<component>", options.component}},
                          {{"Failed to stop component", "the component may have been " + done},
                           "Component '" + options.component + "' has been " + done},
                          [&](vandrel::APIClient& client) {
                            return client.PipelineAPI
                                .PipelineProjectsProjectStagesStageComponentsComponentStopPost(
                                    env.ctx, options.project, options.stage, options.component)
                                .Kill(options.kill)
                                .Execute();
                          });
}

void AddComponent(cli::Command& group) {
  AddProjectFlag(componentCmd, componentOptions.project);
  AddStageFlag(componentCmd, componentOptions.stage, componentOptions.project);
  componentCmd.Flags().Bool(&componentOptions.kill, "kill", "", false,
                            "kill any potentially running instances, without waiting for graceful shutdown");
  // Both references are read only when the shell asks, by which time the flags typed so far have
  // been stored.
  componentCmd.valid_args_function = StageComponents(componentOptions.project, componentOptions.stage);
  group.AddCommand(componentCmd);
}

}  // namespace commands::stop
