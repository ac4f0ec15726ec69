#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body that asks the platform to build a project.
#define VANDREL_BUILD_PUSH_FIELDS(REQ, OPT) \
  OPT(ForceBuild, "force_build", bool)      \
  OPT(Branch, "branch", std::string)        \
  OPT(Commit, "commit", std::string)
VANDREL_RECORD(BuildPush, VANDREL_BUILD_PUSH_FIELDS)

// A push that always carries "force_build", false until the caller asks to force.
BuildPush NewBuildPush();

}  // namespace vandrel
