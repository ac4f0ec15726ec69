#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The stored personal access token as shown: its name only, never its value.
#define VANDREL_PROJECT_PAT_RESPONSE_FIELDS(REQ, OPT) \
  OPT(Name, "name", std::string)
VANDREL_RECORD(ProjectPatResponse, VANDREL_PROJECT_PAT_RESPONSE_FIELDS)

}  // namespace vandrel
