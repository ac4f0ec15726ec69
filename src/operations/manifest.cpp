#include "operations/manifest.hpp"

#include <yaml-cpp/binary.h>

#include "operations/manifest_json.hpp"
#include "operations/plain.hpp"

namespace operations {

Result<vandrel::ApiResponse> ValidateManifest(const Ctx& ctx, const Client& client, ValidateManifestOptions o) {
  ManifestJson json = ManifestToJson(o.Manifest);
  if (json.err) return {std::nullopt, json.err};
  vandrel::ManifestValidationRequest request;
  request.SetManifestBase64(
      YAML::EncodeBase64(reinterpret_cast<const unsigned char*>(json.text.data()), json.text.size()));
  return Call(client.PipelineAPI.PipelineValidatorsManifestPost(ctx).ManifestValidationRequest(std::move(request)),
              "failed to validate manifest");
}

}  // namespace operations
