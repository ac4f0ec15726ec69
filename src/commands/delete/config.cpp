/*
 * Deletes one configuration from a stage. runDeleteConfig describes the change as data (names to
 * check, failure and success texts) plus a lambda for the request, and RunProjectChange carries it
 * out. AddConfig ties flags and completion to the same configOptions fields that the handler later
 * receives.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/delete/config.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::del {

namespace {

ConfigOptions configOptions;

cli::Command configCmd{{
    .use = "config <config>",
    .short_help = "Delete a config on stage",
    .long_help = "Deletes an existing configuration on stage.",
    .example = "  vandrel delete config my-config -p my-project -s my-stage",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configOptions, runDeleteConfig, &ConfigOptions::config),
}};

}  // namespace

vandrel::Error runDeleteConfig(Env& env, const ConfigOptions& options) {
  // Each name is paired with the flag or argument it came from. With config db, project shop and
  // stage dev the success text reads "Config 'db (shop/dev)' has been deleted".
  return RunProjectChange(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}},
                          {{"Failed to delete config", "the config may have been deleted"},
                           "Config '" + options.config + " (" + options.project + "/" + options.stage +
                               ")' has been deleted"},
                          [&](vandrel::APIClient& client) {
                            return client.PipelineAPI
                                .PipelineProjectsProjectStagesStageConfigsConfigDelete(
                                    env.ctx, options.project, options.stage, options.config)
                                .Execute();
                          });
}

void AddConfig(cli::Command& group) {
  AddProjectFlag(configCmd, configOptions.project);
  AddStageFlag(configCmd, configOptions.stage, configOptions.project);
  // Completion is given the fields the flags write to, so suggestions can follow the project and
  // stage on the command line.
  configCmd.valid_args_function = StageConfigs(configOptions.project, configOptions.stage);
  group.AddCommand(configCmd);
}

}  // namespace commands::del
