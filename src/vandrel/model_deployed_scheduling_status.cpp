#include "vandrel/model_deployed_scheduling_status.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(DeployedSchedulingStatus)

}  // namespace vandrel
