/*
 * Turns the --env and --file values into key/value entries and writes them to one stage
 * configuration in a single request. The flags and the positional argument land in one file-wide
 * options object, which the command passes to the run function. That function converts every value
 * before it sends anything, so one bad value stops the command with nothing written. It tries a
 * patch first and falls back to a put of the same entries; the report is made from the last
 * request sent.
 */
#include "cli/args.hpp"
#include "commands/add/config_data.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/config_data.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::add {

namespace {

using Entries = vandrel::List<vandrel::ConfigurationData>;

// Defined above the command because its initializer refers to these fields, and objects in one
// file are constructed in the order they are written. Static storage also keeps the addresses
// given to the flags valid for the whole run.
ConfigDataOptions configDataOptions;

cli::Command configDataCmd{{
    .use = "config-data <config>",
    .short_help = "Add environment variables or files to config",
    .long_help = "Adds (or updates) environment variables or files to configuration (key/value entries). If a "
                 "provided key already exists, the value will be updated.",
    .example = "  vandrel add config-data my-config -p my-project -s my-stage --env KEY=VALUE --file /path/to/file",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configDataOptions, runAddConfigData, &ConfigDataOptions::config),
    .valid_args_function = StageConfigs(configDataOptions.project, configDataOptions.stage),
}};

// Every --env, then every --file, in the order given; a key given twice is sent twice.
vandrel::Error entries(const ConfigDataOptions& o, Entries& out) {
  // The first text that fails to convert ends the loop. Earlier entries are then already in `out`,
  // but the caller returns on the error and drops the list.
  for (const std::string& text : o.env) {
    vandrel::ConfigurationData entry;
    if (vandrel::Error err = utils::GetConfigDataFromEnv(text, entry)) {
      return utils::NewFatalError("Please provide a valid environment variable", err);
    }
    out.push_back(std::move(entry));
  }
  // Files follow all variables whatever the typed order: "--file /tmp/B --env A=1" gives A, then
  // B.
  for (const std::string& path : o.file) {
    vandrel::ConfigurationData entry;
    if (vandrel::Error err = utils::GetConfigDataFromFile(path, entry)) {
      return utils::NewFatalError("Please provide a valid file", err);
    }
    out.push_back(std::move(entry));
  }
  return {};
}

}  // namespace

vandrel::Error runAddConfigData(Env& env, const ConfigDataOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) return err;
  Entries list;
  if (vandrel::Error err = entries(options, list)) return err;
  // Neither flag was given. The message is printed here and the returned Error is empty; no
  // request is made.
  if (list.empty()) {
    message::Error("Please provide at least one environment variable or file");
    return {};
  }
  std::string done = "Config-Data for config '" + ConfigName(options.config, options.project, options.stage) +
                     "' has been ";
  // The list is handed over without a move, because the put below may need the same entries again.
  auto written = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigDataPatch(env.ctx, options.project, options.stage,
                                                                  options.config)
        .ConfigurationData(list)
        .Execute();
  });
  std::string how = "updated";
  // A configuration without data yet takes the same entries as a whole.
  if (written.err && AnsweredNotFound(written.response)) {
    // `written` is overwritten too, so the report judges the put and not the patch that was
    // answered "not found". Any other patch failure skips this branch and is reported as it
    // stands.
    how = "added";
    written = env.session.WithClient([&](vandrel::APIClient& client) {
      return client.PipelineAPI
          .PipelineProjectsProjectStagesStageConfigsConfigDataPut(env.ctx, options.project, options.stage,
                                                                  options.config)
          .ConfigurationData(list)
          .Execute();
    });
  }
  return ReportChange(env, {{"Failed to add config-data", "the config-data may have been added"}, done + how}, written);
}

void AddConfigData(cli::Command& group) {
  AddProjectFlag(configDataCmd, configDataOptions.project);
  AddStageFlag(configDataCmd, configDataOptions.stage, configDataOptions.project);
  // StringArray leaves each value whole, so "--env LIST=a,b" is one entry with the value "a,b".
  configDataCmd.Flags().StringArray(&configDataOptions.env, "env", "", {}, "i.e '--env KEY1=VALUE1 --env KEY2=VALUE2'");
  configDataCmd.Flags().StringArray(&configDataOptions.file, "file", "", {},
                                    "i.e '--file /path/to/file1 --file /path/to/file2', whereas the file name "
                                    "(without any preceding path) becomes the key and its content the value");
  group.AddCommand(configDataCmd);
}

}  // namespace commands::add
