/*
 * Removes entries from a stage's configuration by key. The current entries are read to learn which
 * of the given keys exist, then the same list is emptied and refilled as the body of a PATCH that
 * names only the keys to remove. Unknown keys cause a warning and are skipped, and if none is left
 * no request is sent.
 */
#include <algorithm>

#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/remove/config_data.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::remove {

namespace {

using Entries = vandrel::List<vandrel::ConfigurationData>;

// Defined ahead of configDataCmd because that object's initialiser passes these options and their
// fields on, and objects in one source file are constructed in order of definition.
ConfigDataOptions configDataOptions;

cli::Command configDataCmd{{
    .use = "config-data <config>",
    .short_help = "Remove entries from config",
    .long_help = "Removes key/value entries from existing configuration.",
    .example = "  vandrel remove config-data my-config -p my-project -s my-stage --key my-key --key my-file",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configDataOptions, runRemoveConfigData, &ConfigDataOptions::config),
    .valid_args_function = StageConfigs(configDataOptions.project, configDataOptions.stage),
}};

// The read entries become the removal: one entry without a value per known key, in the order
// given. Unknown keys are warned about from the last to the first.
Change removal(Entries& entries, const ConfigDataOptions& o) {
  std::string config = ConfigName(o.config, o.project, o.stage);
  // A copy, since the options are const and unknown keys are erased from the list below.
  std::vector<std::string> keys = o.keys;
  // Walking backwards keeps erase from shifting keys that are still to be checked. With a, x, b, y
  // given and only a and b stored, y goes first, then x, leaving a, b. The condition compares
  // before it decrements, so an empty list is skipped and the unsigned index is not used after
  // wrapping.
  for (size_t i = keys.size(); i-- > 0;) {
    bool known = std::any_of(entries.begin(), entries.end(),
                             [&](const vandrel::ConfigurationData& e) { return e.GetKey() == keys[i]; });
    if (known) continue;
    message::Warning("Config-Data '" + keys[i] + "' from config '" + config + "' does not exist and will be ignored");
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (keys.empty()) {
    message::Warning("No Config-Data to remove");
    return Change::Nothing();
  }
  // Only now may the read entries go: the loop above needed them to recognise keys, and any left
  // in the list would be sent along with the removal.
  entries.clear();
  std::string names;
  for (const std::string& key : keys) {
    vandrel::ConfigurationData entry;
    entry.SetKey(key);
    entries.push_back(std::move(entry));
    // The separator is skipped for the first key, so a and b give "a, b". A key given twice
    // appears twice here and in the request.
    names += (names.empty() ? "" : ", ") + key;
  }
  return Change::Write({{"Failed to remove config-data", "the config-data may have been removed"},
                        "Config-Data '" + names + "' from config '" + config + "' has been removed"});
}

}  // namespace

vandrel::Error runRemoveConfigData(Env& env, const ConfigDataOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) return err;
  return ReadModifyWrite(
      env, {.what = "config-data"},
      [&] {
        // removal() looks only at the keys of the answer, so the request can pass Values(false).
        return env.session.WithClient([&](vandrel::APIClient& client) {
          return client.PipelineAPI
              .PipelineProjectsProjectStagesStageConfigsConfigDataGet(env.ctx, options.project,
                                                                      options.stage, options.config)
              .Values(false)
              .Execute();
        });
      },
      [&](Entries& entries) { return removal(entries, options); },
      [&](Entries&& entries) {
        return env.session.WithClient([&](vandrel::APIClient& client) {
          return client.PipelineAPI
              .PipelineProjectsProjectStagesStageConfigsConfigDataPatch(env.ctx, options.project,
                                                                        options.stage, options.config)
              .ConfigurationData(std::move(entries))
              .Execute();
        });
      });
}

void AddConfigData(cli::Command& group) {
  AddProjectFlag(configDataCmd, configDataOptions.project);
  AddStageFlag(configDataCmd, configDataOptions.stage, configDataOptions.project);
  // The flag can be repeated and collects into keys; without it the list stays empty and removal()
  // ends with its warning after the read.
  configDataCmd.Flags().StringSlice(&configDataOptions.keys, "key", "", {},
                                    "entries to be removed, i.e '--key key1 --key file1 --key key2'");
  group.AddCommand(configDataCmd);
}

}  // namespace commands::remove
