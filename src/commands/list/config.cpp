#include "commands/list/config.hpp"

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target_check.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/base64.hpp"
#include "utils/text.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

ConfigOptions configOptions;
ConfigDataOptions dataOptions;

cli::Command configCmd{{
    .use = "config",
    .short_help = "List configs on stage",
    .long_help = "Lists all available configurations on stage.",
    .example = "  vandrel list config -p my-project -s my-stage",
    .aliases = {"configs"},
    .pre_run = middleware::Chain,
    .run = Handle(configOptions, runListConfig),
}};

cli::Command configDataCmd{{
    .use = "config-data <config>",
    .short_help = "List config data",
    .long_help = "Lists all configured environment variables and files (key/value entries) for given configuration.",
    .example = "  vandrel list config-data my-config -p my-project -s my-stage --with-values",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(dataOptions, runListConfigData, &ConfigDataOptions::config),
    .valid_args_function = StageConfigs(dataOptions.project, dataOptions.stage),
}};

// Every value decoded before anything is printed, so a bad one leaves no half table behind.
vandrel::Error decodeValues(const vandrel::List<vandrel::ConfigurationData>& entries, std::vector<Row>& rows) {
  for (const vandrel::ConfigurationData& entry : entries) {
    utils::Base64Result value = utils::Base64Decode(entry.GetValue());
    if (value.err) return vandrel::NewError("Failed to decode value: " + value.err.Message());
    rows.push_back({entry.GetKey(), utils::IsPrintable(value.bytes) ? value.bytes : "<binary>"});
  }
  return {};
}

}  // namespace

vandrel::Error runListConfig(Env& env, const ConfigOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  ListView<vandrel::StageConfiguration> view{
      .columns = {{"config", [](const vandrel::StageConfiguration& c) { return c.GetName(); }}},
      .sortKey = [](const vandrel::StageConfiguration& c) -> const std::string& { return c.GetName(); },
      .emptyWarning = "No configs found for stage '" + options.stage + "' of project '" + options.project + "'",
      .failure = "Failed to get configs",
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsGet(vandrel::Context(), options.project, options.stage)
        .Execute();
  }));
}

vandrel::Error runListConfigData(Env& env, const ConfigDataOptions& options) {
  if (vandrel::Error err =
          CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) {
    return err;
  }
  ListView<vandrel::ConfigurationData> view{
      .columns = {{"keys", [](const vandrel::ConfigurationData& d) { return d.GetKey(); }}},
      .failure = "Failed to get config-data",
  };
  auto [entries, err] = ListItems(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigDataGet(vandrel::Context(), options.project, options.stage,
                                                                options.config)
        .Values(options.withValues)
        .Execute();
  }));
  if (!entries) return err;
  std::vector<Row> rows;
  if (!options.withValues) {
    for (const vandrel::ConfigurationData& entry : *entries) rows.push_back(CellsOf(view.columns, entry));
    PrintTable(HeaderOf(view.columns), std::move(rows));
    return {};
  }
  if (vandrel::Error failed = decodeValues(*entries, rows)) return failed;
  PrintTable({"keys", "values"}, std::move(rows), {.rowSeparator = true});
  return {};
}

void AddConfig(cli::Command& group) {
  AddProjectFlag(configCmd, configOptions.project, "name of project");
  AddStageFlag(configCmd, configOptions.stage, configOptions.project);
  group.AddCommand(configCmd);
}

void AddConfigData(cli::Command& group) {
  AddProjectFlag(configDataCmd, dataOptions.project);
  AddStageFlag(configDataCmd, dataOptions.stage, dataOptions.project);
  configDataCmd.Flags().Bool(&dataOptions.withValues, "with-values", "", false,
                             "also retrieve and output values (might expose sensitive data!)");
  group.AddCommand(configDataCmd);
}

}  // namespace commands::list
