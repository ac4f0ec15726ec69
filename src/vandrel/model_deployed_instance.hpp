#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One instance of a deployed component.
#define VANDREL_DEPLOYED_INSTANCE_FIELDS(REQ, OPT) \
  OPT(Build, "build", std::string)                 \
  REQ(Status, "status", std::string)               \
  OPT(Errors, "errors", List<std::string>)
VANDREL_RECORD(DeployedInstance, VANDREL_DEPLOYED_INSTANCE_FIELDS)

}  // namespace vandrel
