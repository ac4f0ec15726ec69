#include "vandrel/model_manifest_resources.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestResources)

}  // namespace vandrel
