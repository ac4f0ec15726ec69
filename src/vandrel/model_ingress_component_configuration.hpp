#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One ingress entry of a component. Host, fqdn and path together identify it; an absent
// path means "/" to the platform but is held as absent here.
#define VANDREL_INGRESS_COMPONENT_CONFIGURATION_FIELDS(REQ, OPT) \
  OPT(Port, "port", std::int32_t)                                \
  OPT(Provider, "provider", std::string)                         \
  OPT(AuthProvider, "auth_provider", std::string)                \
  OPT(AllowedIps, "allowed_ips", List<std::string>)              \
  OPT(Host, "host", std::string)                                 \
  OPT(Fqdn, "fqdn", std::string)                                 \
  OPT(Path, "path", std::string)                                 \
  OPT(Sticky, "sticky", bool)
VANDREL_RECORD(IngressComponentConfiguration, VANDREL_INGRESS_COMPONENT_CONFIGURATION_FIELDS)

}  // namespace vandrel
