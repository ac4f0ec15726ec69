/*
 * Manages a project's auto-build webhook and a stage's auto-release rules through the pipeline
 * API. Each change of a rule checks its input, reads the whole list, edits it in memory and puts
 * the whole list back. The two list editors work on memory alone and send nothing. Adding a
 * webhook also reads first, because the POST that creates one is the same that renews the secret
 * of an existing one.
 */
#include "operations/automation.hpp"

#include <algorithm>

#include "operations/names.hpp"
#include "operations/plain.hpp"
#include "operations/quote.hpp"

namespace operations {

using Rules = vandrel::List<vandrel::ContinuousDeliveryConfiguration>;

Result<ResponseStatus> RemoveAutoBuild(const Ctx& ctx, const Client& client, AutoBuildOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectWebhooksBuildDelete(ctx, o.Project),
              {"failed to remove auto-build", "the auto-build may have been removed"});
}
Result<Rules> ListAutoReleases(const Ctx& ctx, const Client& client, AutoReleaseListOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageContinuousDeliveryGet(ctx, o.Project, o.Stage),
              "failed to list auto-releases");
}

namespace {

// The webhook, and whether the answer was 404 (none, without an error).
Result<vandrel::BuildWebHookResponse> ReadAutoBuild(const Ctx& ctx, const Client& client, const AutoBuildOptions& o,
                                                    bool& notFound) {
  // Executed here and not through Call, since the status has to be looked at before CheckResponse
  // can turn a 404 into an error.
  auto answer = client.PipelineAPI.PipelineProjectsProjectWebhooksBuildGet(ctx, o.Project).Execute();
  notFound = answer.response && answer.response->statusCode == 404;
  if (notFound) return {};
  if (vandrel::Error err = CheckResponse(answer.response, answer.err, "failed to get auto-build")) {
    return {std::nullopt, err};
  }
  return {std::move(answer.value), vandrel::Error()};
}

}  // namespace

Result<vandrel::BuildWebHookResponse> GetAutoBuild(const Ctx& ctx, const Client& client, AutoBuildOptions o) {
  bool notFound = false;
  return ReadAutoBuild(ctx, client, o, notFound);
}

Result<vandrel::BuildWebHookResponse> AddAutoBuild(const Ctx& ctx, const Client& client, AutoBuildOptions o,
                                                   bool renew) {
  // Comes before the read, so that a failed check ends the operation with no request sent.
  if (vandrel::Error err = CheckPathNames("POST", {{"project", o.Project}})) return {std::nullopt, err};
  bool notFound = false;
  auto read = ReadAutoBuild(ctx, client, o, notFound);
  // Only a project without a webhook gets one unasked: an answer that held none would lose its secret.
  auto [existing, err] = notFound ? std::move(read) : Held(std::move(read), "failed to get auto-build", "auto-build");
  if (err) return {std::nullopt, err};
  // With `renew` the POST below goes out over the existing webhook, with no removal first.
  // `existing` then only chooses what the error says may have happened.
  if (existing && !renew) {
    return {std::nullopt, vandrel::NewError("an auto-build configuration already exists for this project; set "
                                            "renew_secret to rotate its secret")};
  }
  return Call(client.PipelineAPI.PipelineProjectsProjectWebhooksBuildPost(ctx, o.Project),
              {"failed to create auto-build", existing ? "the auto-build's secret may have been renewed"
                                                       : "the auto-build may have been created"});
}

namespace {

// An absent configuration and an empty one are the same request; the functions below ask this
// before they use the value.
bool Given(const std::optional<std::string>& config) { return config && !config->empty(); }

Result<ResponseStatus> putAutoReleases(const Ctx& ctx, const Client& client, const std::string& project,
                                       const std::string& stage, Rules rules) {
  return CallStatus(client.PipelineAPI.PipelineProjectsProjectStagesStageContinuousDeliveryPut(ctx, project, stage)
                        .ContinuousDeliveryConfiguration(std::move(rules)),
                    {"failed to update auto-releases", kAutoReleasesUnsettled});
}

// The checks and the read that both changes of the rules start with.
Result<Rules> ReadRules(const Ctx& ctx, const Client& client, const AutoReleaseOptions& o) {
  if (o.Branch.empty()) return {std::nullopt, vandrel::NewError("a branch is required")};
  if (vandrel::Error err = CheckPathNames("PUT", {{"project", o.Project}, {"stage", o.Stage}})) {
    return {std::nullopt, err};
  }
  // Both callers dereference the list once there is no error, and their write replaces every
  // stored rule, so an answer without a list must not pass for an empty list.
  return Held(ListAutoReleases(ctx, client, {o.Project, o.Stage}), "failed to list auto-releases", "auto-releases");
}

}  // namespace

bool SetAutoReleaseIn(Rules& rules, const std::string& branch, const std::optional<std::string>& config, bool active) {
  // For rules main without a configuration and main with "eu", asking for main and "eu" passes
  // over the first and changes the second. Asking for main and "us" matches neither, so a third
  // rule is appended.
  auto match = std::find_if(rules.begin(), rules.end(), [&](const auto& rule) {
    if (rule.GetBranch() != branch) return false;
    return Given(config) ? rule.GetConfigOk() == config : !rule.HasConfig();
  });
  if (match != rules.end()) {
    match->SetActive(active);
    return true;
  }
  vandrel::ContinuousDeliveryConfiguration rule;
  rule.SetBranch(branch);
  if (Given(config)) rule.SetConfig(*config);
  // A rule that was not there is added even when `active` is false, and is then stored switched
  // off.
  rule.SetActive(active);
  rules.push_back(std::move(rule));
  return false;
}

Rules KeptAutoReleases(const Rules& rules, const std::string& branch, const std::optional<std::string>& config) {
  Rules kept;
  for (const auto& rule : rules) {
    // Wider than the match in SetAutoReleaseIn: for main without a configuration, this drops main
    // rules that have none and those whose configuration is empty, but keeps main with "eu". All
    // matches go, not just the first.
    bool drop = rule.GetBranch() == branch && (Given(config) ? rule.GetConfigOk() == config : rule.GetConfig().empty());
    if (!drop) kept.push_back(rule);
  }
  return kept;
}

Result<ResponseStatus> SetAutoRelease(const Ctx& ctx, const Client& client, AutoReleaseOptions o) {
  auto [rules, err] = ReadRules(ctx, client, o);
  if (err) return {std::nullopt, err};
  // The returned flag is not needed: a changed rule and an appended one are written back by the
  // same PUT.
  SetAutoReleaseIn(*rules, o.Branch, o.Config, o.Active);
  return putAutoReleases(ctx, client, o.Project, o.Stage, std::move(*rules));
}

Result<ResponseStatus> RemoveAutoRelease(const Ctx& ctx, const Client& client, AutoReleaseOptions o) {
  auto [rules, err] = ReadRules(ctx, client, o);
  if (err) return {std::nullopt, err};
  Rules kept = KeptAutoReleases(*rules, o.Branch, o.Config);
  // The kept list is a copy that can only lose rules, so equal sizes mean that nothing matched.
  // That is reported without a write.
  if (kept.size() == rules->size()) {
    std::string text = "no auto-release found for branch " + Quote(o.Branch);
    if (Given(o.Config)) text += " with config " + Quote(*o.Config);
    return {std::nullopt, vandrel::NewError(text)};
  }
  return putAutoReleases(ctx, client, o.Project, o.Stage, std::move(kept));
}

}  // namespace operations
