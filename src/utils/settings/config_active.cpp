#include "utils/settings/config_active.hpp"

#include <re2/re2.h>

#include "utils/settings/config_keys.hpp"

namespace utils {

std::string GetActiveEndpoint(const ConfigStore& store) {
  return store.GetString(keys::ActiveConfigKey(store, keys::kEndpoint));
}

std::string GetActiveDefaultProject(const ConfigStore& store) {
  return store.GetString(keys::ActiveConfigKey(store, keys::kDefaultProject));
}

bool IsEndpointValid(const std::string& endpoint, const DebugLog& debug) {
  // Compiled here rather than at start-up: only commands that talk to the platform need it.
  RE2::Options options;
  options.set_log_errors(false);
  // Bytes, not UTF-8 characters, so that any byte other than the three excluded ones counts as a
  // host character, whatever the encoding of the text.
  options.set_encoding(RE2::Options::EncodingLatin1);
  RE2 pattern(R"(^(?:https?://)?(?:[^@/\n]+@)?(?:www\.)?[^:/\n]+)", options);
  if (!pattern.ok()) {
    if (debug) debug("Error while validating endpoint: " + pattern.error());
    return false;
  }
  return RE2::PartialMatch(endpoint, pattern);
}

}  // namespace utils
