#include "vandrel/model_manifest_component.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestComponent)

}  // namespace vandrel
