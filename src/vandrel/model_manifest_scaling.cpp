#include "vandrel/model_manifest_scaling.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestScaling)

}  // namespace vandrel
