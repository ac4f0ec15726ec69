#pragma once
// What an operation gives back for a call whose answer it does not use.

#include <cstdint>
#include <string>

#include "vandrel/record.hpp"

namespace operations {

// Status: the answer's status line ("204 No Content"), "unknown" without an answer.
// StatusCode: its numeric status, 0 without an answer.
#define OPERATIONS_RESPONSE_STATUS_FIELDS(REQ, OPT) \
  REQ(Status, "status", std::string)                \
  REQ(StatusCode, "status_code", std::int32_t)
VANDREL_RECORD(ResponseStatus, OPERATIONS_RESPONSE_STATUS_FIELDS)

}  // namespace operations
