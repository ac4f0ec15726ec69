#pragma once

#include "vandrel/model_build.hpp"
#include "vandrel/model_stage_configuration.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One release of a stage. Its build is held whole and always written, so decoding runs the
// build's own required check even on null.
#define VANDREL_RELEASE_FIELDS(REQ, OPT)        \
  REQ(Name, "name", std::string)                \
  OPT(Status, "status", std::string)            \
  OPT(DisplayName, "display_name", std::string) \
  OPT(Active, "active", bool)                   \
  OPT(ReleasedBy, "released_by", std::string)   \
  OPT(ReleaseTs, "release_ts", Timestamp)       \
  REQ(Build, "build", Build)                    \
  OPT(Config, "config", StageConfiguration)
VANDREL_RECORD(Release, VANDREL_RELEASE_FIELDS)

}  // namespace vandrel
