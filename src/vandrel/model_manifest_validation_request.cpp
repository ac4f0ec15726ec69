#include "vandrel/model_manifest_validation_request.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestValidationRequest)

}  // namespace vandrel
