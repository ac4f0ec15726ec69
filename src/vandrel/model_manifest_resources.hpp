#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The CPU and memory of a component, as quantity texts.
#define VANDREL_MANIFEST_RESOURCES_FIELDS(REQ, OPT) \
  OPT(Cpu, "cpu", std::string)                      \
  OPT(Memory, "memory", std::string)
VANDREL_RECORD(ManifestResources, VANDREL_MANIFEST_RESOURCES_FIELDS)

}  // namespace vandrel
