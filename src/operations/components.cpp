/*
 * Reads the components deployed on a stage and starts, stops, restarts, suspends or resumes them.
 * Each function builds one request from its options and hands it to Call; nothing is kept between
 * calls and no function waits for the change it asked for. The reads give Call a single failure
 * text, while the actions add a second one saying that the change may have happened, because a
 * POST can take effect even though its answer is lost.
 */
#include "operations/components.hpp"

#include "operations/plain.hpp"

namespace operations {

Result<vandrel::List<vandrel::DeployedComponent>> ListComponents(const Ctx& ctx, const Client& client,
                                                                 ListComponentsOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageComponentsGet(ctx, o.Project, o.Stage),
              "failed to list components");
}
// Project, stage and component together pick the deployment, so the same component on another
// stage is a separate read.
Result<vandrel::DeployedComponent> GetComponent(const Ctx& ctx, const Client& client, ComponentOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageComponentsComponentGet(ctx, o.Project, o.Stage,
                                                                                           o.Component),
              "failed to get component");
}
Result<vandrel::DeployedComponentStatus> GetComponentStatus(const Ctx& ctx, const Client& client, ComponentOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageComponentsComponentStatusGet(ctx, o.Project, o.Stage,
                                                                                                 o.Component),
              "failed to get component status");
}

// A failure here does not prove that nothing happened, so repeating the call blindly may restart
// the component twice. ComponentActionOptions is shared with start and stop; Now has no effect on
// a restart.
Result<vandrel::ApiResponse> RestartComponent(const Ctx& ctx, const Client& client, ComponentActionOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageComponentsComponentRestartPost(ctx, o.Project,
                                                                                                   o.Stage, o.Component),
              {"failed to restart component", "the component may have been restarted"});
}
Result<vandrel::ApiResponse> StartComponent(const Ctx& ctx, const Client& client, ComponentActionOptions o) {
  // Now is sent with its default of false too, so the request states the choice explicitly.
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageComponentsComponentStartPost(ctx, o.Project, o.Stage,
                                                                                                 o.Component)
                  .Now(o.Now),
              {"failed to start component", "the component may have been started"});
}
Result<vandrel::ApiResponse> StopComponent(const Ctx& ctx, const Client& client, ComponentActionOptions o) {
  // Kill is fixed here and ComponentActionOptions has no field for it, so a caller cannot ask for
  // a forced stop through this function.
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageComponentsComponentStopPost(ctx, o.Project, o.Stage,
                                                                                                o.Component)
                  .Kill(false),
              {"failed to stop component", "the component may have been stopped"});
}
// Suspending and resuming address the stage as a whole, which is why their options carry no
// component.
Result<vandrel::ApiResponse> SuspendStage(const Ctx& ctx, const Client& client, StageActionOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageSuspendPost(ctx, o.Project, o.Stage),
              {"failed to suspend stage", "the stage may have been suspended"});
}
Result<vandrel::ApiResponse> ResumeStage(const Ctx& ctx, const Client& client, StageActionOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageResumePost(ctx, o.Project, o.Stage),
              {"failed to resume stage", "the stage may have been resumed"});
}

}  // namespace operations
