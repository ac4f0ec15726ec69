/*
 * Picks the access key from the flag or the environment, trims it and checks its form. Error texts
 * name the source but never repeat the value.
 */
#include "mcp/access_key.hpp"

#include <cstdlib>

#include "base/text.hpp"

namespace mcp {

std::optional<std::string> ProcessGetenv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

vandrel::Result<std::string> ResolveAccessKey(bool flagSet, const std::string& flagValue, const Getenv& getenv) {
  std::string source = "--access-key";
  std::string value = flagValue;
  if (!flagSet) {
    std::optional<std::string> fromEnv = getenv("VANDREL_ACCESS_KEY");
    // No value and no error together tell the caller to use the stored login.
    if (!fromEnv) return {};
    source = "VANDREL_ACCESS_KEY";
    value = *fromEnv;
  }
  value = vandrel::TrimSpace(value);
  if (value.empty()) {
    return {"", vandrel::NewError(source + " is set but empty; set it to '<key-id>:<secret>' or remove it to use the "
                                           "`vandrel login` session")};
  }
  size_t colon = value.find(':');
  // Both sides of the first colon must be non-empty: "id:" has its colon at 2 and size 3, so it is
  // refused. Further colons belong to the secret.
  if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
    return {"", vandrel::NewError(source + " is not a valid access key; expected '<key-id>:<secret>'")};
  }
  return {value, {}};
}

}  // namespace mcp
