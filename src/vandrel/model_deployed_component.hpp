#pragma once

#include "vandrel/model_deployed_scaling.hpp"
#include "vandrel/model_deployed_scheduling.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One component deployed on a stage, as the component list and read return it.
#define VANDREL_DEPLOYED_COMPONENT_FIELDS(REQ, OPT) \
  REQ(Name, "name", std::string)                    \
  REQ(Status, "status", std::string)                \
  OPT(Scaling, "scaling", DeployedScaling)          \
  OPT(Scheduled, "scheduled", DeployedScheduling)
VANDREL_RECORD(DeployedComponent, VANDREL_DEPLOYED_COMPONENT_FIELDS)

}  // namespace vandrel
