#pragma once

#include "vandrel/model_aws_identity_configuration.hpp"
#include "vandrel/model_azure_identity_configuration.hpp"
#include "vandrel/model_gcp_identity_configuration.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One named workload identity of a configuration and the cloud identities bound to it.
#define VANDREL_WORKLOAD_IDENTITY_CONFIGURATION_FIELDS(REQ, OPT) \
  REQ(Identity, "identity", std::string)                         \
  OPT(Aws, "aws", AwsIdentityConfiguration)                      \
  OPT(Azure, "azure", AzureIdentityConfiguration)                \
  OPT(Gcp, "gcp", GcpIdentityConfiguration)
VANDREL_RECORD(WorkloadIdentityConfiguration, VANDREL_WORKLOAD_IDENTITY_CONFIGURATION_FIELDS)

// An identity with no cloud part bound yet; callers add only the parts the user gave.
WorkloadIdentityConfiguration NewWorkloadIdentityConfiguration(std::string identity);

}  // namespace vandrel
