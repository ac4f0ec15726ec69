#pragma once
// The platform's check of a project manifest.

#include <string>
#include <string_view>

#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct ValidateManifestOptions {
  std::string Manifest;  // YAML or JSON
};

// The validator's request for these bytes, as they are.
vandrel::ManifestValidationRequest ManifestValidationRequestOf(std::string_view bytes);

// Sends the manifest as JSON in base64; the validator's verdict is in the answer's messages.
Result<vandrel::ApiResponse> ValidateManifest(const Ctx& ctx, const Client& client, ValidateManifestOptions o);

}  // namespace operations
