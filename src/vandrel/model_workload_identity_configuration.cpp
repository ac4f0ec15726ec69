/*
 * Defines WorkloadIdentityConfiguration's codec functions and a factory that sets only the
 * required identity.
 */
#include "vandrel/model_workload_identity_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(WorkloadIdentityConfiguration)

WorkloadIdentityConfiguration NewWorkloadIdentityConfiguration(std::string identity) {
  // Aws, Azure and Gcp start as empty optionals.
  WorkloadIdentityConfiguration configuration;
  configuration.SetIdentity(std::move(identity));
  return configuration;
}

}  // namespace vandrel
