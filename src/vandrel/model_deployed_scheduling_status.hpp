#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The schedule of a component that runs on a schedule, with its run times.
#define VANDREL_DEPLOYED_SCHEDULING_STATUS_FIELDS(REQ, OPT) \
  REQ(Config, "config", std::string)                        \
  OPT(Timezone, "timezone", std::string)                    \
  OPT(LastRun, "last-run", Timestamp)                       \
  OPT(NextRun, "next-run", Timestamp)                       \
  OPT(Suspended, "suspended", bool)
VANDREL_RECORD(DeployedSchedulingStatus, VANDREL_DEPLOYED_SCHEDULING_STATUS_FIELDS)

}  // namespace vandrel
