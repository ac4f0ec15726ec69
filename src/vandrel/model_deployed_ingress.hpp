#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One ingress of a deployed component, with its readiness.
#define VANDREL_DEPLOYED_INGRESS_FIELDS(REQ, OPT) \
  OPT(Url, "url", std::string)                    \
  OPT(Host, "host", std::string)                  \
  OPT(Port, "port", std::int32_t)                 \
  REQ(Ready, "ready", bool)
VANDREL_RECORD(DeployedIngress, VANDREL_DEPLOYED_INGRESS_FIELDS)

}  // namespace vandrel
