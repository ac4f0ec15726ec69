#include "commands/cli_configs.hpp"

#include "utils/settings/config_keys.hpp"

namespace commands {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

CliConfigName NormalizeCliConfigName(std::string_view given, std::string_view typed) {
  if (typed.empty() || typed.find('.') != std::string_view::npos) {
    return {"", vandrel::NewError("Invalid value \"" + std::string(typed) + "\" for " + std::string(given) +
                                  ": a CLI config name must not be empty or contain \".\"")};
  }
  return {lower(typed), {}};
}

nlohmann::json CliConfigs(const utils::ConfigStore& store) { return store.GetMap(utils::keys::kConfigs); }

std::string ActiveCliConfig(const utils::ConfigStore& store) {
  return lower(store.GetString(utils::keys::kActiveConfig));
}

std::string CliConfigKey(const std::string& name, std::string_view field) {
  std::string key = std::string(utils::keys::kConfigs) + "." + name;
  return field.empty() ? key : key + "." + std::string(field);
}

vandrel::Error WriteCliConfig(utils::ConfigStore& store) {
  if (vandrel::Error err = store.Write()) return vandrel::WrapPrefix("Could not write config file", err);
  return {};
}

}  // namespace commands
