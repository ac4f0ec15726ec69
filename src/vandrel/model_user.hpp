#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// A user of the platform.
#define VANDREL_USER_FIELDS(REQ, OPT) \
  REQ(Uid, "uid", std::string)        \
  REQ(Name, "name", std::string)      \
  OPT(Email, "email", std::string)
VANDREL_RECORD(User, VANDREL_USER_FIELDS)

}  // namespace vandrel
