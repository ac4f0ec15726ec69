#pragma once
// The read and the write of a stage configuration's whole list of workload identities, which
// "add config-identity" and "remove config-identity" change.

#include <string>

#include "commands/env.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands {

using Identities = vandrel::List<vandrel::WorkloadIdentityConfiguration>;

vandrel::ApiResult<std::optional<Identities>> ReadIdentities(Env& env, const std::string& project,
                                                             const std::string& stage, const std::string& config);
vandrel::ApiResult<void> WriteIdentities(Env& env, const std::string& project, const std::string& stage,
                                         const std::string& config, Identities identities);

}  // namespace commands
