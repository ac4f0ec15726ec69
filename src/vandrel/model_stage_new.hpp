#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body that creates, changes or restores a stage; its name travels in the path.
#define VANDREL_STAGE_NEW_FIELDS(REQ, OPT)      \
  OPT(OutpostUri, "outpost_uri", std::string)   \
  REQ(Type, "type", std::string)                \
  OPT(Status, "status", std::string)            \
  OPT(DisplayName, "display_name", std::string)
VANDREL_RECORD(StageNew, VANDREL_STAGE_NEW_FIELDS)

}  // namespace vandrel
