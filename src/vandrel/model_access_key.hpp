#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// An access key of the signed-in user: "<Key>:<Secret>" acts for the user without a login.
#define VANDREL_ACCESS_KEY_FIELDS(REQ, OPT) \
  REQ(Key, "key", std::string)              \
  REQ(Secret, "secret", std::string)        \
  REQ(Active, "active", bool)               \
  REQ(Created, "created", Timestamp)
VANDREL_RECORD(AccessKey, VANDREL_ACCESS_KEY_FIELDS)

}  // namespace vandrel
