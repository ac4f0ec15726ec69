#include "vandrel/model_deployed_ingress.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(DeployedIngress)

}  // namespace vandrel
