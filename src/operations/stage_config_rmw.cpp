// The identity and ingress lists are stored whole: each change reads the list, changes it in
// memory and writes it back whole. Names are checked before the read, so that a refused name
// never leaves a read without its write.

#include <algorithm>

#include "operations/names.hpp"
#include "operations/plain.hpp"
#include "operations/quote.hpp"
#include "operations/stage_config.hpp"

namespace operations {

using Identities = vandrel::List<vandrel::WorkloadIdentityConfiguration>;

namespace {

// Checks the three path names against the rules for a PUT even though a read goes out first, since
// the same names are used again for the write.
vandrel::Error CheckConfigNames(const std::string& project, const std::string& stage, const std::string& config) {
  return CheckPathNames("PUT", {{"project", project}, {"stage", stage}, {"config", config}});
}

// Combines the name check and the read, so that adding and removing start from the same state. The
// callers test only err before they dereference the list; Held is there for a read that brought
// neither a value nor an error.
Result<Identities> ReadIdentities(const Ctx& ctx, const Client& client, const ConfigIdentityOptions& o) {
  if (vandrel::Error err = CheckConfigNames(o.Project, o.Stage, o.Config)) return {std::nullopt, err};
  return Held(ListConfigIdentities(ctx, client, {o.Project, o.Stage, o.Config}), "failed to list config identities",
              "config identities");
}

// Takes the list by value and moves it into the request. What is sent becomes the whole stored
// list, so callers must pass the entries they did not touch as well.
Result<ResponseStatus> PutIdentities(const Ctx& ctx, const Client& client, const ConfigIdentityOptions& o,
                                     Identities identities, std::string_view contextText) {
  return CallStatus(client.PipelineAPI
                        .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut(ctx, o.Project, o.Stage, o.Config)
                        .WorkloadIdentityConfiguration(std::move(identities)),
                    contextText);
}

// A cloud part holding only its one required value.
template <class Part>
Part Only(std::string Part::*field, const std::string& value) {
  // The pointer to member picks the field, so one helper serves RoleArn_, ClientId_ and
  // ServiceAccount_. It fits only parts whose field is a std::string; the other fields stay as
  // default construction leaves them.
  Part part;
  part.*field = value;
  return part;
}

}  // namespace

// Refuses a call without a cloud value, reads the list, then replaces or appends one entry and
// writes everything back. o.Identity is not part of the name check, as it goes into the body and
// not into the path.
Result<ResponseStatus> AddConfigIdentity(const Ctx& ctx, const Client& client, ConfigIdentityOptions o) {
  if (o.AWSRoleARN.empty() && o.AzureClientID.empty() && o.GCPServiceAccount.empty()) {
    return {std::nullopt, vandrel::NewError("at least one cloud identity value is required")};
  }
  auto [identities, err] = ReadIdentities(ctx, client, o);
  if (err) return {std::nullopt, err};
  vandrel::WorkloadIdentityConfiguration entry = vandrel::NewWorkloadIdentityConfiguration(o.Identity);
  // An empty option leaves its part unset instead of sending it with an empty value. With only
  // AWSRoleARN given, the entry has an AWS part and neither of the others.
  if (!o.AWSRoleARN.empty()) entry.SetAws(Only(&vandrel::AwsIdentityConfiguration::RoleArn_, o.AWSRoleARN));
  if (!o.AzureClientID.empty()) entry.SetAzure(Only(&vandrel::AzureIdentityConfiguration::ClientId_, o.AzureClientID));
  if (!o.GCPServiceAccount.empty()) {
    entry.SetGcp(Only(&vandrel::GcpIdentityConfiguration::ServiceAccount_, o.GCPServiceAccount));
  }
  // Finds the first entry of the name only; later duplicates are written back unchanged.
  auto existing = std::find_if(identities->begin(), identities->end(),
                               [&](const auto& identity) { return identity.GetIdentity() == o.Identity; });
  // The assignment replaces the entry whole, so parts and unknown keys of the old one do not
  // survive, and its place in the list is kept.
  if (existing != identities->end()) *existing = std::move(entry);
  else identities->push_back(std::move(entry));
  return PutIdentities(ctx, client, o, std::move(*identities), "failed to add config identity");
}

Result<ResponseStatus> RemoveConfigIdentity(const Ctx& ctx, const Client& client, ConfigIdentityOptions o) {
  auto [identities, err] = ReadIdentities(ctx, client, o);
  if (err) return {std::nullopt, err};
  // erase_if removes duplicates too and returns how many went. Zero means the name was not found,
  // and the function returns before the PUT.
  if (std::erase_if(*identities, [&](const auto& identity) { return identity.GetIdentity() == o.Identity; }) == 0) {
    return {std::nullopt, vandrel::NewError("config identity " + Quote(o.Identity) + " does not exist")};
  }
  return PutIdentities(ctx, client, o, std::move(*identities), "failed to remove config identity");
}

// Execute gives access to the raw response, which is needed to treat a 404 as "no ingresses yet".
Result<vandrel::IngressConfiguration> GetConfigIngresses(const Ctx& ctx, const Client& client, ConfigOptions o) {
  auto answer =
      client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigIngressesGet(ctx, o.Project, o.Stage, o.Config)
          .Execute();
  // Comes before CheckResponse so that a 404 yields an empty configuration; other statuses are
  // left to the check.
  if (answer.response && answer.response->statusCode == 404) return {vandrel::IngressConfiguration{}, vandrel::Error()};
  if (vandrel::Error err = CheckResponse(answer.response, answer.err, "failed to get config ingresses")) {
    return {std::nullopt, err};
  }
  return {std::move(answer.value), vandrel::Error()};
}

namespace {

Result<ResponseStatus> PutIngresses(const Ctx& ctx, const Client& client, const std::string& project,
                                    const std::string& stage, const std::string& config,
                                    vandrel::IngressConfiguration ingresses, std::string_view contextText) {
  return CallStatus(
      client.PipelineAPI.PipelineProjectsProjectStagesStageConfigsConfigIngressesPut(ctx, project, stage, config)
          .IngressConfiguration(std::move(ingresses)),
      contextText);
}

}  // namespace

// Sends o.Ingresses without reading first, so components the caller left out are not kept.
Result<ResponseStatus> SetConfigIngresses(const Ctx& ctx, const Client& client, SetConfigIngressesOptions o) {
  return PutIngresses(ctx, client, o.Project, o.Stage, o.Config, std::move(o.Ingresses), "failed to set config ingresses");
}

// The two checks come first, then read, removal, password preparation and write. A failure at any
// step before the last leaves the stored configuration as it was.
Result<ResponseStatus> RemoveConfigIngress(const Ctx& ctx, const Client& client, RemoveConfigIngressOptions o) {
  if (o.Component.empty()) return {std::nullopt, vandrel::NewError("a component name is required")};
  if (vandrel::Error err = CheckConfigNames(o.Project, o.Stage, o.Config)) return {std::nullopt, err};
  auto [ingresses, err] = Held(GetConfigIngresses(ctx, client, {o.Project, o.Stage, o.Config}),
                               "failed to get config ingresses", "config ingresses");
  if (err) return {std::nullopt, err};
  vandrel::IngressConfiguration configuration = std::move(*ingresses);
  std::size_t dropped = 0;
  // Components_ may be absent, as in the empty configuration returned for a 404. dropped then
  // stays 0 and the caller gets the "does not exist" error.
  if (configuration.Components_) {
    dropped = std::erase_if(*configuration.Components_,
                            [&](const vandrel::IngressComponent& component) { return component.GetName() == o.Component; });
  }
  if (dropped == 0) {
    return {std::nullopt, vandrel::NewError("ingress component " + Quote(o.Component) + " does not exist")};
  }
  // Has to run before the write: the providers are sent back along with the components, and their
  // passwords were read as empty texts.
  if (configuration.LocalAuthProviders_) PrepareAuthProvidersForResend(*configuration.LocalAuthProviders_);
  return PutIngresses(ctx, client, o.Project, o.Stage, o.Config, std::move(configuration),
                      "failed to remove config ingress");
}

// Changes the providers in place. For example, a user with password "" ends up as null and one
// with "x" keeps "x", both under the extra key "users".
void PrepareAuthProvidersForResend(vandrel::List<vandrel::AuthProvider>& providers) {
  for (vandrel::AuthProvider& provider : providers) {
    // Absent users are skipped so that no "users" key is added; a map that is present but empty
    // still becomes an empty object.
    if (!provider.Users_) continue;
    vandrel::AnyValue users = vandrel::AnyValue::object();
    for (const auto& [name, password] : *provider.Users_) {
      users[name] = password.empty() ? vandrel::AnyValue(nullptr) : vandrel::AnyValue(password);
    }
    // Clearing the typed field leaves the extra key as the one place that holds the users.
    provider.Users_.reset();
    provider.AdditionalProperties["users"] = std::move(users);
  }
}

}  // namespace operations
