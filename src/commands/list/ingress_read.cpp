/*
 * Fetches the ingress configuration of one project, stage and config in a single request through
 * the session and returns the result unchanged, errors included.
 */
#include "commands/list/ingress_read.hpp"

#include "vandrel/api_pipeline.hpp"

namespace commands::list {

Ingresses ReadIngresses(Env& env, const IngressTarget& target) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigIngressesGet(env.ctx, target.project, target.stage,
                                                                     target.config)
        .Execute();
  });
}

}  // namespace commands::list
