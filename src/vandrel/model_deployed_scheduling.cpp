#include "vandrel/model_deployed_scheduling.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(DeployedScheduling)

}  // namespace vandrel
