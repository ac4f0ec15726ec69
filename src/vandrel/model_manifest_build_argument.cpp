#include "vandrel/model_manifest_build_argument.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestBuildArgument)

}  // namespace vandrel
