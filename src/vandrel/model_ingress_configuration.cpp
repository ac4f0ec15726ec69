#include "vandrel/model_ingress_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(IngressConfiguration)

}  // namespace vandrel
