/*
 * Maps the configuration name a user typed to the lower-case key of the store, reads fields of
 * stored entries and writes the file. Names go through NormalizeCliConfigName before CliConfigKey,
 * which joins its parts with dots and checks nothing.
 */
#include "commands/cli_configs.hpp"

#include "base/text.hpp"
#include "utils/settings/config_keys.hpp"

namespace commands {

vandrel::Result<std::string> NormalizeCliConfigName(std::string_view given, std::string_view typed) {
  if (typed.empty() || typed.find('.') != std::string_view::npos) {
    return {"", vandrel::NewError("Invalid value \"" + vandrel::Echoed(typed) + "\" for " + std::string(given) +
                                  ": a CLI config name must not be empty or contain \".\"")};
  }
  return {vandrel::Lower(typed), {}};
}

nlohmann::json CliConfigs(const utils::ConfigStore& store) { return store.GetMap(utils::keys::kConfigs); }

std::string CliConfigField(const nlohmann::json& entry, std::string_view field) {
  if (!entry.is_object()) return "";
  auto it = entry.find(field);
  return it != entry.end() ? utils::SettingText(*it) : "";
}

std::string ActiveCliConfig(const utils::ConfigStore& store) {
  // Lowered on reading too, so that "Prod" in a hand-edited file still matches the key "prod".
  return vandrel::Lower(store.GetString(utils::keys::kActiveConfig));
}

std::string CliConfigKey(const std::string& name, std::string_view field) {
  std::string key = std::string(utils::keys::kConfigs) + "." + name;
  // "prod" alone gives "configs.prod"; with the field "project" it gives "configs.prod.project".
  return field.empty() ? key : key + "." + std::string(field);
}

vandrel::Error WriteCliConfig(utils::ConfigStore& store) {
  if (vandrel::Error err = store.Write()) return vandrel::WrapPrefix("Could not write config file", err);
  return {};
}

}  // namespace commands
