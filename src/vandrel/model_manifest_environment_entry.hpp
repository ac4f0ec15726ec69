#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One environment variable of a component. The record does not insist that exactly one of
// value, config-ref and component-ref is given: that is the platform's rule to check.
#define VANDREL_MANIFEST_ENVIRONMENT_ENTRY_FIELDS(REQ, OPT) \
  REQ(Name, "name", std::string)                            \
  OPT(Value, "value", std::string)                          \
  OPT(ConfigRef, "config-ref", std::string)                 \
  OPT(ComponentRef, "component-ref", std::string)
VANDREL_RECORD(ManifestEnvironmentEntry, VANDREL_MANIFEST_ENVIRONMENT_ENTRY_FIELDS)

}  // namespace vandrel
