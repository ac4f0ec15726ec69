#pragma once
// Start-up of the configuration: find the home folder, move an older file layout into place,
// create an empty file when there is none, and load it into the store.

#include <string>

#include "utils/check.hpp"
#include "utils/settings/config_store.hpp"
#include "base/error.hpp"

namespace middleware {

// A failure that ends start-up. `Context()` is the text to report it under ("Failed to get home
// directory", "Failed to create config folder", "Failed to create config file"), `Cause()` what
// went wrong; the message is both joined by ": ".
class ConfigSetupError : public utils::FatalError {
 public:
  using FatalError::FatalError;
};

// Moves "config-new.json" of the older layout onto "config.json" in `folder` when that is missing
// or older, and returns the path of the file to use for the run.
std::string migrateConfiguration(const std::string& folder, const utils::DebugLog& debug);

// Locates, migrates, creates and loads the configuration below `home` into `store`. An existing
// file that cannot be read is loaded as unreadable (the store then refuses to write it); only the
// ConfigSetupError failures are returned.
vandrel::Error openConfiguration(utils::ConfigStore& store, const std::string& home, const utils::DebugLog& debug);

// "Cannot read config file <path>: <cause>" when the file that `store` loaded is there but the
// system would not let it be read (its permissions, a folder in its place), and "... <cause> at
// line L, column C" when it does not parse or gives one key twice in an object; no error
// otherwise. Going on without such a file's values would send requests to no endpoint, log in
// anew and then fail to save, so every command that reads the configuration stops on it.
vandrel::Error UnreadableConfigFile(const utils::ConfigStore& store);

// The start-up step: `openConfiguration` below the home folder found from the store's environment.
vandrel::Error initConfiguration(const utils::DebugLog& debug, utils::ConfigStore& store = utils::Config());

}  // namespace middleware
