/*
 * Reads and changes the parts of a stage configuration. Plain reads and the deletion are single
 * requests through Call. Data entries are changed by sending just the affected keys, while
 * identities and ingresses go through a read, an edit in memory by the helpers of
 * record_edits.hpp, and a PUT of the whole result. Nothing here ties that PUT to the read before
 * it, so the list written is the one read plus this one change. Errors come back as values, and a
 * failed check or read ends the operation before its write.
 */
#include "operations/stage_config.hpp"

#include "operations/names.hpp"
#include "operations/plain.hpp"
#include "operations/quote.hpp"
#include "operations/record_edits.hpp"

namespace operations {

using DataList = vandrel::List<vandrel::ConfigurationData>;

// Lists all configurations of the stage, so o.Config is not used.
Result<vandrel::List<vandrel::StageConfiguration>> ListConfigs(const Ctx& ctx, const Client& client, ConfigOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsGet(ctx, o.Project, o.Stage),
              "failed to list configs");
}
// The second text is for a deletion whose outcome is unknown: the caller should look again before
// taking the config as still there.
Result<vandrel::ApiResponse> DeleteConfig(const Ctx& ctx, const Client& client, ConfigOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigDelete(ctx, o.Project, o.Stage, o.Config),
              {"failed to delete config", "the config may have been deleted"});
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
  // The request already says whether values are wanted, but the answer is not relied on: without
  // Values each one is dropped here. reset() makes the value absent, which differs from an empty
  // value.
  if (listed.value && !o.Values) {
    for (vandrel::ConfigurationData& entry : *listed.value) entry.Value_.reset();
  }
  return listed;
}

// Tries the partial update first and falls back to a whole write on a 404. Both requests carry the
// same entries, and only the outcome of the last one sent is checked and returned.
Result<ResponseStatus> SetConfigData(const Ctx& ctx, const Client& client, ConfigDataMutationOptions o) {
  if (o.Data.empty()) return {std::nullopt, vandrel::NewError("at least one config-data entry is required")};
  DataList body;
  for (ConfigDataEntry& entry : o.Data) {
    // The reference is used only within this round, since the next emplace_back may move the
    // list's elements.
    vandrel::ConfigurationData& data = body.emplace_back();
    data.SetKey(std::move(entry.Key));
    // Assigned directly so that an absent value stays absent: {"A", "eA=="} sets A, {"A", nullopt}
    // goes out as a key alone and removes it, and {"A", ""} stores an empty value.
    data.Value_ = std::move(entry.Value);
  }
  const auto& api = client.PipelineAPI;
  // The body is passed without std::move because the fallback may have to send it again. Execute
  // is used instead of Call so that the status code can be inspected before the answer becomes an
  // error.
  auto answer =
      api.PipelineProjectsProjectStagesStageConfigsConfigDataPatch(ctx, o.Project, o.Stage, o.Config).ConfigurationData(body).Execute();
  // A platform without partial updates of this configuration's data takes the list whole.
  if (answer.err && answer.response && answer.response->statusCode == 404) {
    // Reached only when a response with status 404 arrived. A request that failed without a
    // response is not followed by a second write, as the first may have taken effect. Overwriting
    // answer lets the check below judge the PUT alone.
    answer = api.PipelineProjectsProjectStagesStageConfigsConfigDataPut(ctx, o.Project, o.Stage, o.Config)
                 .ConfigurationData(std::move(body))
                 .Execute();
  }
  if (vandrel::Error err = CheckResponse(answer.response, answer.err,
                                           {"failed to set config data", "the config data may have been set"})) {
    return {std::nullopt, err};
  }
  return {statusFromResponse(answer.response), vandrel::Error()};
}

// Uses the same PATCH as SetConfigData but reads o.Keys, not o.Data, and sends no second request
// on a 404.
Result<ResponseStatus> RemoveConfigData(const Ctx& ctx, const Client& client, ConfigDataMutationOptions o) {
  if (o.Keys.empty()) return {std::nullopt, vandrel::NewError("at least one config-data key is required")};
  DataList body;
  // An entry with a key and no value is what marks a removal, so Value_ must stay unset here.
  for (std::string& key : o.Keys) body.emplace_back().SetKey(std::move(key));
  return CallStatus(client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigDataPatch(ctx, o.Project, o.Stage,
                                                                                               o.Config)
                        .ConfigurationData(std::move(body)),
                    {"failed to remove config data", "the config data may have been removed"});
}

// The identity and ingress lists are stored whole: each change reads the list, changes it in
// memory and writes it back whole. Names are checked before the read, so that a refused name
// never leaves a read without its write.

namespace {

// The method passed is "PUT" although a GET comes first: the names have to be acceptable for the
// write that ends the operation.
vandrel::Error CheckConfigNames(const std::string& project, const std::string& stage, const std::string& config) {
  return CheckPathNames("PUT", {{"project", project}, {"stage", stage}, {"config", config}});
}

// Both callers dereference the list after testing only err, so an answer without a body must not
// leave here as an absent value without an error. Passing the read through Held covers that case.
Result<Identities> ReadIdentities(const Ctx& ctx, const Client& client, const ConfigIdentityOptions& o) {
  if (vandrel::Error err = CheckConfigNames(o.Project, o.Stage, o.Config)) return {std::nullopt, err};
  return Held(ListConfigIdentities(ctx, client, {o.Project, o.Stage, o.Config}), "failed to list config identities",
              "config identities");
}

// contextText names the operation that failed, as adding and removing share this write; the text
// about an unknown outcome is the same for both.
Result<ResponseStatus> PutIdentities(const Ctx& ctx, const Client& client, const ConfigIdentityOptions& o,
                                     Identities identities, std::string_view contextText) {
  return CallStatus(client.PipelineAPI
                        .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut(ctx, o.Project, o.Stage, o.Config)
                        .WorkloadIdentityConfiguration(std::move(identities)),
                    {std::string(contextText), kIdentitiesUnsettled});
}

}  // namespace

// Of the cloud values at least one must be given, and this is checked before the read so that a
// useless call costs no request.
Result<ResponseStatus> AddConfigIdentity(const Ctx& ctx, const Client& client, ConfigIdentityOptions o) {
  if (o.AWSRoleARN.empty() && o.AzureClientID.empty() && o.GCPServiceAccount.empty()) {
    return {std::nullopt, vandrel::NewError("at least one cloud identity value is required")};
  }
  auto [identities, err] = ReadIdentities(ctx, client, o);
  if (err) return {std::nullopt, err};
  // With identities a, b, a in the list, adding a replaces the first and leaves the last one
  // alone; adding c puts it at the end. The replaced entry's other cloud parts are lost: giving
  // only an AWS role drops an Azure part it had.
  SetIdentity(*identities, NewIdentity(o.Identity, o.AWSRoleARN, o.AzureClientID, o.GCPServiceAccount),
              IdentitySlot::FirstOfName);
  return PutIdentities(ctx, client, o, std::move(*identities), "failed to add config identity");
}

Result<ResponseStatus> RemoveConfigIdentity(const Ctx& ctx, const Client& client, ConfigIdentityOptions o) {
  auto [identities, err] = ReadIdentities(ctx, client, o);
  if (err) return {std::nullopt, err};
  // Removing a from a, b, a drops both and writes back b. A count of zero ends here, so an unknown
  // name is an error and not a write of an unchanged list.
  if (DropIdentities(*identities, o.Identity) == 0) {
    return {std::nullopt, vandrel::NewError("config identity " + Quote(o.Identity) + " does not exist")};
  }
  return PutIdentities(ctx, client, o, std::move(*identities), "failed to remove config identity");
}

// Runs the request itself instead of through Call, because a 404 has to be told apart from other
// failures.
Result<vandrel::IngressConfiguration> GetConfigIngresses(const Ctx& ctx, const Client& client, ConfigOptions o) {
  auto answer =
      client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigIngressesGet(ctx, o.Project, o.Stage, o.Config)
          .Execute();
  // This test must stay ahead of CheckResponse, which would otherwise get to judge the 404 first.
  if (answer.response && answer.response->statusCode == 404) return {vandrel::IngressConfiguration{}, vandrel::Error()};
  if (vandrel::Error err = CheckResponse(answer.response, answer.err, "failed to get config ingresses")) {
    return {std::nullopt, err};
  }
  // The value may still be absent without an error when the answer has no body, so a caller has to
  // check before dereferencing.
  return {std::move(answer.value), vandrel::Error()};
}

namespace {

Result<ResponseStatus> PutIngresses(const Ctx& ctx, const Client& client, const std::string& project,
                                    const std::string& stage, const std::string& config,
                                    vandrel::IngressConfiguration ingresses, std::string_view contextText) {
  return CallStatus(
      client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigIngressesPut(ctx, project, stage, config)
          .IngressConfiguration(std::move(ingresses)),
      {std::string(contextText), kIngressesUnsettled});
}

}  // namespace

// Does not prepare the auth providers: an empty password goes out as a new, empty one. A caller
// resending a configuration it has read must run PrepareAuthProvidersForResend on its providers
// first.
Result<ResponseStatus> SetConfigIngresses(const Ctx& ctx, const Client& client, SetConfigIngressesOptions o) {
  return PutIngresses(ctx, client, o.Project, o.Stage, o.Config, std::move(o.Ingresses), "failed to set config ingresses");
}

Result<ResponseStatus> RemoveConfigIngress(const Ctx& ctx, const Client& client, RemoveConfigIngressOptions o) {
  // Component names are compared with absent equal to empty, so an empty name would select the
  // components that have none.
  if (o.Component.empty()) return {std::nullopt, vandrel::NewError("a component name is required")};
  if (vandrel::Error err = CheckConfigNames(o.Project, o.Stage, o.Config)) return {std::nullopt, err};
  // A configuration without ingresses reads as an empty one, drops nothing and so ends in the
  // "does not exist" error below, not in a read error.
  auto [ingresses, err] = Held(GetConfigIngresses(ctx, client, {o.Project, o.Stage, o.Config}),
                               "failed to get config ingresses", "config ingresses");
  if (err) return {std::nullopt, err};
  vandrel::IngressConfiguration configuration = std::move(*ingresses);
  if (DropIngressComponents(configuration, o.Component) == 0) {
    return {std::nullopt, vandrel::NewError("ingress component " + Quote(o.Component) + " does not exist")};
  }
  // The configuration read shows stored passwords as empty. Without this step the write would
  // replace each of them with an empty password, although only a component was to be removed.
  if (configuration.LocalAuthProviders_) PrepareAuthProvidersForResend(*configuration.LocalAuthProviders_);
  return PutIngresses(ctx, client, o.Project, o.Stage, o.Config, std::move(configuration),
                      "failed to remove config ingress");
}

// Users {"reader": "", "writer": "x"} become the extra key "users" with {"reader": null, "writer":
// "x"}. A second call changes nothing, since Users_ is absent by then.
void PrepareAuthProvidersForResend(vandrel::List<vandrel::AuthProvider>& providers) {
  for (vandrel::AuthProvider& provider : providers) {
    if (!provider.Users_) continue;
    // Starts as an object so that a provider with an empty user map sends {} and not null.
    vandrel::AnyValue users = vandrel::AnyValue::object();
    for (const auto& [name, password] : *provider.Users_) {
      users[name] = password.empty() ? vandrel::AnyValue(nullptr) : vandrel::AnyValue(password);
    }
    // The typed field cannot hold a null password, so it is cleared and the extra key alone
    // supplies the users.
    provider.Users_.reset();
    provider.AdditionalProperties["users"] = std::move(users);
  }
}

}  // namespace operations
