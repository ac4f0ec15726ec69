#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// A project as the platform reports it. A status other than "deleted" in the answer of a
// deletion means the project was only archived, restorable until deletion_due.
#define VANDREL_PROJECT_FIELDS(REQ, OPT)        \
  REQ(Name, "name", std::string)                \
  REQ(RepoUrl, "repo_url", std::string)         \
  REQ(Status, "status", std::string)            \
  OPT(DisplayName, "display_name", std::string) \
  OPT(DeletionDue, "deletion_due", Timestamp)
VANDREL_RECORD(Project, VANDREL_PROJECT_FIELDS)

}  // namespace vandrel
