#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The Azure part of a workload identity.
#define VANDREL_AZURE_IDENTITY_CONFIGURATION_FIELDS(REQ, OPT)                          \
  REQ(ClientId, "client-id", std::string)                                              \
  OPT(TenantId, "tenant-id", std::string)                                              \
  OPT(ServiceAccountTokenExpiration, "service-account-token-expiration", std::int32_t)
VANDREL_RECORD(AzureIdentityConfiguration, VANDREL_AZURE_IDENTITY_CONFIGURATION_FIELDS)

}  // namespace vandrel
