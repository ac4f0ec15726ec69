#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body that gives a user roles in a project: ["admin"], or ["admin","owner"] for owners.
#define VANDREL_ROLES_REQUEST_FIELDS(REQ, OPT) \
  REQ(Roles, "roles", List<std::string>)
VANDREL_RECORD(RolesRequest, VANDREL_ROLES_REQUEST_FIELDS)

}  // namespace vandrel
