#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The scaling bounds of a deployed component.
#define VANDREL_DEPLOYED_SCALING_FIELDS(REQ, OPT) \
  OPT(Min, "min", std::int32_t)                   \
  OPT(Max, "max", std::int32_t)
VANDREL_RECORD(DeployedScaling, VANDREL_DEPLOYED_SCALING_FIELDS)

}  // namespace vandrel
