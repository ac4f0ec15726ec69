#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body of a port-forward request; no port serves a component with exactly one port.
#define VANDREL_PORT_FORWARD_REQUEST_FIELDS(REQ, OPT) \
  OPT(Port, "port", std::int32_t)
VANDREL_RECORD(PortForwardRequest, VANDREL_PORT_FORWARD_REQUEST_FIELDS)

}  // namespace vandrel
