#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body that pushes a release: a build, a configuration or both.
#define VANDREL_RELEASE_PUSH_FIELDS(REQ, OPT) \
  OPT(Build, "build", std::string)            \
  OPT(Config, "config", std::string)
VANDREL_RECORD(ReleasePush, VANDREL_RELEASE_PUSH_FIELDS)

}  // namespace vandrel
