#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The project's auto-build webhook; endpoint is relative to the active API address.
#define VANDREL_BUILD_WEB_HOOK_RESPONSE_FIELDS(REQ, OPT) \
  OPT(Endpoint, "endpoint", std::string)                 \
  OPT(Secret, "secret", std::string)
VANDREL_RECORD(BuildWebHookResponse, VANDREL_BUILD_WEB_HOOK_RESPONSE_FIELDS)

}  // namespace vandrel
