#pragma once
// The active named configuration ("configs.<active_config>") and the endpoint check every command
// makes before it talks to the platform.

#include <string>

#include "utils/settings/config_store.hpp"

namespace utils {

// "configs." + active_config + ".endpoint"; "" when the active configuration has none.
std::string GetActiveEndpoint(const ConfigStore& store = Config());
// "configs." + active_config + ".default_project".
std::string GetActiveDefaultProject(const ConfigStore& store = Config());

// Whether the endpoint starts like an address with a host: an optional "http://" or "https://", an
// optional user part ending in "@", an optional "www.", then at least one character that is not
// ":", "/" or a line break. `debug` hears why the check itself could not run.
bool IsEndpointValid(const std::string& endpoint, const DebugLog& debug = {});

}  // namespace utils
