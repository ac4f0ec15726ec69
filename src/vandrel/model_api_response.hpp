#pragma once

#include "vandrel/model_api_response_message.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// The platform's result envelope, also the body of every error answer.
#define VANDREL_API_RESPONSE_FIELDS(REQ, OPT) \
  OPT(Type, "type", std::string)              \
  OPT(Message, "message", std::string)        \
  REQ(Messages, "messages", List<ApiResponseMessage>)
VANDREL_RECORD(ApiResponse, VANDREL_API_RESPONSE_FIELDS)

}  // namespace vandrel
