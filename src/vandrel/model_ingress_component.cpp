#include "vandrel/model_ingress_component.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(IngressComponent)

}  // namespace vandrel
