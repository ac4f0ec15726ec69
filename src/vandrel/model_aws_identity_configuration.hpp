#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The AWS part of a workload identity.
#define VANDREL_AWS_IDENTITY_CONFIGURATION_FIELDS(REQ, OPT) \
  REQ(RoleArn, "role-arn", std::string)                     \
  OPT(StsRegionalEndpoints, "sts-regional-endpoints", bool)
VANDREL_RECORD(AwsIdentityConfiguration, VANDREL_AWS_IDENTITY_CONFIGURATION_FIELDS)

}  // namespace vandrel
