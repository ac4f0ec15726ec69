#pragma once
// The active endpoint as the base of a request to the platform. Without one no request can be
// formed, and the error says so and how to configure one, instead of the transport's complaint
// about an address without a scheme.

#include <string>

#include "base/error.hpp"
#include "base/result.hpp"
#include "utils/settings/config_store.hpp"

namespace api {

// "no endpoint is configured (vandrel login --endpoint <URI> or --access-key with
// CONFIGS.<ACTIVE>.ENDPOINT)", naming the environment variable of the active configuration.
vandrel::Error NoEndpointError(const utils::ConfigStore& store);

// The active endpoint, or NoEndpointError when it is empty.
vandrel::Result<std::string> RequestEndpoint(const utils::ConfigStore& store);

}  // namespace api
