#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One build of a project; a Release holds it whole.
#define VANDREL_BUILD_FIELDS(REQ, OPT)      \
  REQ(Name, "name", std::string)            \
  OPT(BuildTs, "build_ts", Timestamp)       \
  OPT(FinishedTs, "finished_ts", Timestamp) \
  OPT(Commit, "commit", std::string)        \
  OPT(Status, "status", std::string)
VANDREL_RECORD(Build, VANDREL_BUILD_FIELDS)

}  // namespace vandrel
