#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One target platform of an image build.
#define VANDREL_PLATFORM_FIELDS(REQ, OPT) \
  OPT(Arch, "arch", std::string)
VANDREL_RECORD(Platform, VANDREL_PLATFORM_FIELDS)

}  // namespace vandrel
