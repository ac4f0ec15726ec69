#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body that creates or changes a project; its name travels in the path. Status is set only
// to "active", to restore an archived project.
#define VANDREL_PROJECT_NEW_FIELDS(REQ, OPT)    \
  REQ(RepoUrl, "repo_url", std::string)         \
  OPT(Status, "status", std::string)            \
  OPT(DisplayName, "display_name", std::string)
VANDREL_RECORD(ProjectNew, VANDREL_PROJECT_NEW_FIELDS)

}  // namespace vandrel
