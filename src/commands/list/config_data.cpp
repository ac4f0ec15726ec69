/*
 * Lists the entries of one configuration, as keys alone or as keys with decoded values. Both forms
 * share the target check, the request and ListItems, and split only afterwards. The command prints
 * its tables itself instead of using RenderList, because values must be decoded first and decoding
 * can fail.
 */
#include "commands/list/config_data.hpp"

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/base64.hpp"
#include "utils/text.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

ConfigDataOptions configDataOptions;

cli::Command configDataCmd{{
    .use = "config-data <config>",
    .short_help = "List config data",
    .long_help = "Lists all configured environment variables and files (key/value entries) for given configuration.",
    .example = "  vandrel list config-data my-config -p my-project -s my-stage --with-values",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configDataOptions, runListConfigData, &ConfigDataOptions::config),
    .valid_args_function = StageConfigs(configDataOptions.project, configDataOptions.stage),
}};

// Every value decoded before anything is printed, so a bad one leaves no half table behind.
vandrel::Error decodeValues(const vandrel::List<vandrel::ConfigurationData>& entries, std::vector<Row>& rows) {
  for (const vandrel::ConfigurationData& entry : entries) {
    // Values arrive as Base64. The first one that does not decode ends the command: with a good
    // first entry and a bad second one, no row is printed at all.
    vandrel::Result<std::string> value = utils::Base64Decode(entry.GetValue());
    if (value.err) return vandrel::NewError("Failed to decode value: " + value.err.Message());
    // Decoded bytes may be a file's content, so text that is not printable is replaced by a
    // placeholder and does not reach the terminal.
    rows.push_back({entry.GetKey(), utils::IsPrintable(value.value) ? value.value : "<binary>"});
  }
  return {};
}

}  // namespace

vandrel::Error runListConfigData(Env& env, const ConfigDataOptions& options) {
  if (vandrel::Error err =
          CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) {
    return err;
  }
  ListView<vandrel::ConfigurationData> view{
      .columns = {{"keys", [](const vandrel::ConfigurationData& d) { return d.GetKey(); }}},
      .failure = "Failed to get config-data",
  };
  // The flag is passed on in the request, so values are asked for only when they will be shown.
  // The view describes the key column alone.
  auto [entries, err] = ListItems(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigDataGet(env.ctx, options.project, options.stage,
                                                                options.config)
        .Values(options.withValues)
        .Execute();
  }));
  // Without entries there is nothing to print, and `err` is handed on as it stands. Everything
  // below may dereference `entries`.
  if (!entries) return err;
  std::vector<Row> rows;
  // Here values are neither read nor decoded, so a malformed one cannot make a plain key listing
  // fail.
  if (!options.withValues) {
    for (const vandrel::ConfigurationData& entry : *entries) rows.push_back(CellsOf(view.columns, entry));
    PrintTable(HeaderOf(view.columns), std::move(rows));
    return {};
  }
  if (vandrel::Error failed = decodeValues(*entries, rows)) return failed;
  // The separator keeps entries apart, as a value can span several lines.
  PrintTable({"keys", "values"}, std::move(rows), {.rowSeparator = true});
  return {};
}

void AddConfigData(cli::Command& group) {
  AddProjectFlag(configDataCmd, configDataOptions.project);
  AddStageFlag(configDataCmd, configDataOptions.stage, configDataOptions.project);
  // Off by default, so values appear on screen only when explicitly requested.
  configDataCmd.Flags().Bool(&configDataOptions.withValues, "with-values", "", false,
                             "also retrieve and output values (might expose sensitive data!)");
  group.AddCommand(configDataCmd);
}

}  // namespace commands::list
