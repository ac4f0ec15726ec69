#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body that asks the platform to validate a manifest: the document as JSON, in Base64.
#define VANDREL_MANIFEST_VALIDATION_REQUEST_FIELDS(REQ, OPT) \
  REQ(ManifestBase64, "manifest_base64", std::string)
VANDREL_RECORD(ManifestValidationRequest, VANDREL_MANIFEST_VALIDATION_REQUEST_FIELDS)

}  // namespace vandrel
