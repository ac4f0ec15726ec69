#include "vandrel/model_manifest_container_image_ref.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestContainerImageRef)

}  // namespace vandrel
