/*
 * Converts a manifest to JSON, wraps that in base64 and posts it to the platform's validator. A
 * manifest that does not convert returns the conversion's error, and no request is made.
 */
#include "operations/manifest.hpp"

#include <yaml-cpp/binary.h>

#include "operations/manifest_json.hpp"
#include "operations/plain.hpp"

namespace operations {

vandrel::ManifestValidationRequest ManifestValidationRequestOf(std::string_view bytes) {
  vandrel::ManifestValidationRequest request;
  // The length is passed along, so a zero byte does not end the text.
  request.SetManifestBase64(YAML::EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  return request;
}

Result<vandrel::ApiResponse> ValidateManifest(const Ctx& ctx, const Client& client, ValidateManifestOptions o) {
  ManifestJson json = ManifestToJson(o.Manifest);
  if (json.err) return {std::nullopt, json.err};
  return Call(client.PipelineAPI.PipelineValidatorsManifestPost(ctx).ManifestValidationRequest(
                  ManifestValidationRequestOf(json.text)),
              "failed to validate manifest");
}

}  // namespace operations
