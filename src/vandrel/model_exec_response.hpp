#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The answer to an exec request; ws_uri is relative to the API's base address.
#define VANDREL_EXEC_RESPONSE_FIELDS(REQ, OPT) \
  REQ(WsUri, "ws_uri", std::string)            \
  OPT(Tty, "tty", bool)
VANDREL_RECORD(ExecResponse, VANDREL_EXEC_RESPONSE_FIELDS)

}  // namespace vandrel
