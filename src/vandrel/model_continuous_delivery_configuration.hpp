#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One auto-release rule of a stage, identified by branch and config together.
#define VANDREL_CONTINUOUS_DELIVERY_CONFIGURATION_FIELDS(REQ, OPT) \
  REQ(Branch, "branch", std::string)                               \
  OPT(Config, "config", std::string)                               \
  REQ(Active, "active", bool)
VANDREL_RECORD(ContinuousDeliveryConfiguration, VANDREL_CONTINUOUS_DELIVERY_CONFIGURATION_FIELDS)

}  // namespace vandrel
