#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The personal access token with which the platform clones the repository over HTTPS.
#define VANDREL_PROJECT_PAT_REQUEST_FIELDS(REQ, OPT) \
  REQ(Name, "name", std::string)                     \
  REQ(Token, "token", std::string)
VANDREL_RECORD(ProjectPatRequest, VANDREL_PROJECT_PAT_REQUEST_FIELDS)

}  // namespace vandrel
