#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The schedule of a component that runs on a schedule; the schedule text is never parsed.
#define VANDREL_DEPLOYED_SCHEDULING_FIELDS(REQ, OPT) \
  REQ(Config, "config", std::string)                 \
  OPT(Timezone, "timezone", std::string)
VANDREL_RECORD(DeployedScheduling, VANDREL_DEPLOYED_SCHEDULING_FIELDS)

}  // namespace vandrel
