#include "vandrel/model_ingress_component_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(IngressComponentConfiguration)

}  // namespace vandrel
