#pragma once
// What the cli-config commands share: the named configurations of the store, how a typed name
// becomes a stored one, and the one write of the file with its failure.
//
// Names are compared, stored and made active in lower case, as the store keeps every key, so that
// "Prod" and "prod" can never be two configurations nor pass for one another.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "utils/settings/config_store.hpp"
#include "base/error.hpp"
#include "base/result.hpp"

namespace commands {

// `typed` in lower case; an empty name or one holding "." (which would address keys inside
// another configuration) is refused, naming how the user gave it ("<config>", "--config").
vandrel::Result<std::string> NormalizeCliConfigName(std::string_view given, std::string_view typed);

// The named configurations ("configs"), every layer applied.
nlohmann::json CliConfigs(const utils::ConfigStore& store);

// The text of `field` of one named configuration as a lookup of the key reads it (a number as its
// digits); "" when a hand-edited entry is no object or lacks the field.
std::string CliConfigField(const nlohmann::json& entry, std::string_view field);

// The name of the active configuration, in lower case.
std::string ActiveCliConfig(const utils::ConfigStore& store);

// "configs.<name>", or "configs.<name>.<field>" with a field: a command sets only the keys it
// changes, so that what other commands change in the file at the same time is kept.
std::string CliConfigKey(const std::string& name, std::string_view field = {});

// Writes what the run set into the file; a failure is "Could not write config file: <cause>", so
// that no success line follows and the run ends with status 1.
[[nodiscard]] vandrel::Error WriteCliConfig(utils::ConfigStore& store);

}  // namespace commands
