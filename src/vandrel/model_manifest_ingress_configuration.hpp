#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One public entry point of a component.
#define VANDREL_MANIFEST_INGRESS_CONFIGURATION_FIELDS(REQ, OPT) \
  OPT(Port, "port", std::int32_t)                               \
  REQ(Host, "host", std::string)                                \
  OPT(Path, "path", std::string)                                \
  OPT(Sticky, "sticky", bool)
VANDREL_RECORD(ManifestIngressConfiguration, VANDREL_MANIFEST_INGRESS_CONFIGURATION_FIELDS)

}  // namespace vandrel
