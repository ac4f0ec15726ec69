#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The answer to a port-forward request; ws_uri is relative to the API's base address.
#define VANDREL_PORT_FORWARD_RESPONSE_FIELDS(REQ, OPT) \
  REQ(WsUri, "ws_uri", std::string)                    \
  REQ(Port, "port", std::int32_t)
VANDREL_RECORD(PortForwardResponse, VANDREL_PORT_FORWARD_RESPONSE_FIELDS)

}  // namespace vandrel
