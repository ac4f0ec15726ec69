#pragma once

#include <string>

namespace stream {

// The address of a stream the platform named by `wsUri`: the endpoint with only its scheme turned
// from "http" to "ws" or "https" to "wss", host, port and path kept, then `wsUri` directly.
std::string StreamAddress(const std::string& endpoint, const std::string& wsUri);

}  // namespace stream
