/*
 * Registers the flags for adding and removing an auto-release, and moves a stage's rules to and
 * from the pipeline service as one whole list. The GET hands back the list and the PUT sends a
 * full list, so changing one rule means reading first, editing the result and writing everything
 * back. Both calls borrow their client from the session.
 */
#include "commands/auto_release.hpp"

#include "commands/target.hpp"

namespace commands {

void AddAutoReleaseFlags(cli::Command& command, std::string& stage, std::string& branch, std::string& config,
                         const std::string& project) {
  AddStageFlag(command, stage, project);
  command.Flags().String(&branch, "branch", "", "", "branch of the repository");
  command.MarkFlagRequired("branch");
  // Unlike branch, config is not marked required: without the flag it stays empty.
  command.Flags().String(&config, "config", "c", "", "name of the config");
}

vandrel::ApiResult<std::optional<vandrel::List<vandrel::ContinuousDeliveryConfiguration>>> ReadAutoReleases(
    Env& env, const std::string& project, const std::string& stage) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesStageContinuousDeliveryGet(env.ctx, project, stage)
        .Execute();
  });
}

vandrel::ApiResult<std::optional<vandrel::ApiResponse>> WriteAutoReleases(
    Env& env, const std::string& project, const std::string& stage,
    vandrel::List<vandrel::ContinuousDeliveryConfiguration> rules) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesStageContinuousDeliveryPut(env.ctx, project, stage)
        .ContinuousDeliveryConfiguration(std::move(rules))
        .Execute();
  });
}

}  // namespace commands
