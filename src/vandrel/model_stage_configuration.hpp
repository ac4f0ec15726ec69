#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// A named configuration of a stage.
#define VANDREL_STAGE_CONFIGURATION_FIELDS(REQ, OPT) \
  REQ(Name, "name", std::string)                     \
  REQ(Status, "status", std::string)
VANDREL_RECORD(StageConfiguration, VANDREL_STAGE_CONFIGURATION_FIELDS)

}  // namespace vandrel
