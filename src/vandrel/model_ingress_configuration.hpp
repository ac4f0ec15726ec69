#pragma once

#include "vandrel/model_auth_provider.hpp"
#include "vandrel/model_ingress_component.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// The ingress configuration of one stage configuration. A write replaces it whole, so what
// is read must be written back with every key it had.
#define VANDREL_INGRESS_CONFIGURATION_FIELDS(REQ, OPT)                \
  OPT(Components, "components", List<IngressComponent>)               \
  OPT(LocalAuthProviders, "local_auth_providers", List<AuthProvider>)
VANDREL_RECORD(IngressConfiguration, VANDREL_INGRESS_CONFIGURATION_FIELDS)

}  // namespace vandrel
