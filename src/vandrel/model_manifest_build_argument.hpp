#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One build argument of an image build.
#define VANDREL_MANIFEST_BUILD_ARGUMENT_FIELDS(REQ, OPT) \
  REQ(Name, "name", std::string)                         \
  REQ(Value, "value", std::string)
VANDREL_RECORD(ManifestBuildArgument, VANDREL_MANIFEST_BUILD_ARGUMENT_FIELDS)

}  // namespace vandrel
