#pragma once
// Continuous delivery: a project's auto-build webhook and a stage's auto-release rules. The rules
// are stored as one list, changed by reading it whole and writing it back whole.

#include <optional>
#include <string>

#include "operations/response_status.hpp"
#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct AutoBuildOptions {
  std::string Project;
};

struct AutoReleaseListOptions {
  std::string Project;
  std::string Stage;
};

struct AutoReleaseOptions {
  std::string Project;
  std::string Stage;
  std::string Branch;                 // required
  std::optional<std::string> Config;  // absent or empty: the rule without a configuration
  bool Active = false;
};

// What a write of the whole list of rules leaves open when its answer is lost; the commands'
// writes say the same.
inline constexpr char kAutoReleasesUnsettled[] = "the auto-releases may have been updated";

// None, without an error, when the project has no webhook (404).
Result<vandrel::BuildWebHookResponse> GetAutoBuild(const Ctx& ctx, const Client& client, AutoBuildOptions o);
Result<ResponseStatus> RemoveAutoBuild(const Ctx& ctx, const Client& client, AutoBuildOptions o);
Result<vandrel::List<vandrel::ContinuousDeliveryConfiguration>> ListAutoReleases(const Ctx& ctx, const Client& client,
                                                                                AutoReleaseListOptions o);

// Sets `active` of the first rule of the branch with the configuration (without one: the first
// rule that has none at all, an empty one not matched), keeping its other keys, or appends a new
// rule. Returns whether a rule was there.
bool SetAutoReleaseIn(vandrel::List<vandrel::ContinuousDeliveryConfiguration>& rules, const std::string& branch,
                      const std::optional<std::string>& config, bool active);
// The rules that removal keeps, in order: without a configuration it also drops the branch's
// rules whose configuration is empty.
vandrel::List<vandrel::ContinuousDeliveryConfiguration> KeptAutoReleases(
    const vandrel::List<vandrel::ContinuousDeliveryConfiguration>& rules, const std::string& branch,
    const std::optional<std::string>& config);

// Makes the webhook; an existing one is made again, with a new secret, only with `renew`.
Result<vandrel::BuildWebHookResponse> AddAutoBuild(const Ctx& ctx, const Client& client, AutoBuildOptions o,
                                                   bool renew);
// Sets `active` of the first rule for the branch and configuration, keeping its other keys, or
// appends a new rule.
Result<ResponseStatus> SetAutoRelease(const Ctx& ctx, const Client& client, AutoReleaseOptions o);
// Drops every rule for the branch and configuration (without `Config`: the rules without one,
// an empty one included); fails when there is none.
Result<ResponseStatus> RemoveAutoRelease(const Ctx& ctx, const Client& client, AutoReleaseOptions o);

}  // namespace operations
