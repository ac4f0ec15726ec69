#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The GCP part of a workload identity.
#define VANDREL_GCP_IDENTITY_CONFIGURATION_FIELDS(REQ, OPT) \
  REQ(ServiceAccount, "service-account", std::string)
VANDREL_RECORD(GcpIdentityConfiguration, VANDREL_GCP_IDENTITY_CONFIGURATION_FIELDS)

}  // namespace vandrel
