#include "operations/stage_config.hpp"

#include "operations/plain.hpp"

namespace operations {

using DataList = vandrel::List<vandrel::ConfigurationData>;

Result<vandrel::List<vandrel::StageConfiguration>> ListConfigs(const Ctx& ctx, const Client& client, ConfigOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsGet(ctx, o.Project, o.Stage),
              "failed to list configs");
}
Result<vandrel::ApiResponse> DeleteConfig(const Ctx& ctx, const Client& client, ConfigOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigDelete(ctx, o.Project, o.Stage, o.Config),
              "failed to delete config");
}
Result<vandrel::List<vandrel::WorkloadIdentityConfiguration>> ListConfigIdentities(const Ctx& ctx, const Client& client,
                                                                                  ConfigOptions o) {
  return Call(
      client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet(ctx, o.Project, o.Stage, o.Config),
      "failed to list config identities");
}
Result<vandrel::List<vandrel::ScalingConfiguration>> GetConfigScaling(const Ctx& ctx, const Client& client,
                                                                     ConfigOptions o) {
  return Call(
      client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigScalingGet(ctx, o.Project, o.Stage, o.Config),
      "failed to get config scaling");
}

Result<DataList> ListConfigData(const Ctx& ctx, const Client& client, ConfigDataListOptions o) {
  auto listed = Call(client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigDataGet(ctx, o.Project, o.Stage,
                                                                                                o.Config)
                         .Values(o.Values),
                     "failed to list config data");
  if (listed.value && !o.Values) {
    for (vandrel::ConfigurationData& entry : *listed.value) entry.Value_.reset();
  }
  return listed;
}

Result<ResponseStatus> SetConfigData(const Ctx& ctx, const Client& client, ConfigDataMutationOptions o) {
  if (o.Data.empty()) return {std::nullopt, vandrel::NewError("at least one config-data entry is required")};
  DataList body;
  for (ConfigDataEntry& entry : o.Data) {
    vandrel::ConfigurationData& data = body.emplace_back();
    data.SetKey(std::move(entry.Key));
    data.Value_ = std::move(entry.Value);
  }
  const auto& api = client.PipelineAPI;
  auto answer =
      api.PipelineProjectsProjectStagesStageConfigsConfigDataPatch(ctx, o.Project, o.Stage, o.Config).ConfigurationData(body).Execute();
  // A platform without partial updates of this configuration's data takes the list whole.
  if (answer.err && answer.response && answer.response->statusCode == 404) {
    answer = api.PipelineProjectsProjectStagesStageConfigsConfigDataPut(ctx, o.Project, o.Stage, o.Config)
                 .ConfigurationData(std::move(body))
                 .Execute();
  }
  if (vandrel::Error err = CheckResponse(answer.response, answer.err, "failed to set config data")) {
    return {std::nullopt, err};
  }
  return {statusFromResponse(answer.response), vandrel::Error()};
}

Result<ResponseStatus> RemoveConfigData(const Ctx& ctx, const Client& client, ConfigDataMutationOptions o) {
  if (o.Keys.empty()) return {std::nullopt, vandrel::NewError("at least one config-data key is required")};
  DataList body;
  for (std::string& key : o.Keys) body.emplace_back().SetKey(std::move(key));
  return CallStatus(client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigDataPatch(ctx, o.Project, o.Stage,
                                                                                               o.Config)
                        .ConfigurationData(std::move(body)),
                    "failed to remove config data");
}

}  // namespace operations
