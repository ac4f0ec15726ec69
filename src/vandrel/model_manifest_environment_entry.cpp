#include "vandrel/model_manifest_environment_entry.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestEnvironmentEntry)

}  // namespace vandrel
