#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One message of a result envelope.
#define VANDREL_API_RESPONSE_MESSAGE_FIELDS(REQ, OPT) \
  REQ(Type, "type", std::string)                      \
  OPT(Code, "code", std::string)                      \
  OPT(Message, "message", std::string)                \
  OPT(Context, "context", AnyMap)
VANDREL_RECORD(ApiResponseMessage, VANDREL_API_RESPONSE_MESSAGE_FIELDS)

}  // namespace vandrel
