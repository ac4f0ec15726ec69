#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The instance bounds of a component.
#define VANDREL_MANIFEST_SCALING_FIELDS(REQ, OPT) \
  OPT(Min, "min", std::int32_t)                   \
  OPT(Max, "max", std::int32_t)
VANDREL_RECORD(ManifestScaling, VANDREL_MANIFEST_SCALING_FIELDS)

}  // namespace vandrel
