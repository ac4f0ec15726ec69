#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One notification of a project. Its timestamp is a plain required time: null leaves the zero
// time.
#define VANDREL_NOTIFICATION_FIELDS(REQ, OPT) \
  REQ(Type, "type", std::string)              \
  REQ(Code, "code", std::string)              \
  REQ(Message, "message", std::string)        \
  REQ(Timestamp, "timestamp", Timestamp)      \
  OPT(Context, "context", AnyMap)
VANDREL_RECORD(Notification, VANDREL_NOTIFICATION_FIELDS)

}  // namespace vandrel
