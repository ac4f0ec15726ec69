#include "api/endpoint.hpp"

#include <cctype>

#include "utils/settings/config_active.hpp"
#include "utils/settings/config_keys.hpp"

namespace api {

vandrel::Error NoEndpointError(const utils::ConfigStore& store) {
  // The store reads a key's environment variable under the whole key in upper case.
  std::string variable = utils::keys::ActiveConfigKey(store, utils::keys::kEndpoint);
  for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return vandrel::NewError("no endpoint is configured (vandrel login --endpoint <URI> or --access-key with " +
                           variable + ")");
}

vandrel::Result<std::string> RequestEndpoint(const utils::ConfigStore& store) {
  std::string endpoint = utils::GetActiveEndpoint(store);
  if (endpoint.empty()) return {"", NoEndpointError(store)};
  return {std::move(endpoint), {}};
}

}  // namespace api
