#include "vandrel/model_manifest_ingress_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestIngressConfiguration)

}  // namespace vandrel
