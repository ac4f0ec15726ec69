/*
 * Fetches and replaces the workload identities of one stage configuration as a single list. The
 * read gives an optional, so a call can succeed and still hold no list; the write gives no record
 * back.
 */
#include "commands/config_identities.hpp"

namespace commands {

vandrel::ApiResult<std::optional<Identities>> ReadIdentities(Env& env, const std::string& project,
                                                             const std::string& stage, const std::string& config) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet(vandrel::Context(), project, stage, config)
        .Execute();
  });
}

// The list comes by value and is moved into the request, so a caller that is done with its own can
// move it in.
vandrel::ApiResult<void> WriteIdentities(Env& env, const std::string& project, const std::string& stage,
                                         const std::string& config, Identities identities) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut(vandrel::Context(), project, stage, config)
        .WorkloadIdentityConfiguration(std::move(identities))
        .Execute();
  });
}

}  // namespace commands
