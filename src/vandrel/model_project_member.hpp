#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One member of a project; a member whose roles hold "owner" counts as an owner.
#define VANDREL_PROJECT_MEMBER_FIELDS(REQ, OPT) \
  REQ(User, "user", std::string)                \
  REQ(Roles, "roles", List<std::string>)
VANDREL_RECORD(ProjectMember, VANDREL_PROJECT_MEMBER_FIELDS)

}  // namespace vandrel
