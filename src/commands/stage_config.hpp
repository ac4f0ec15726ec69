#pragma once
// What the commands that edit a stage configuration share: the completion of names inside it, the
// read and the write of its whole list of workload identities ("add/remove config-identity"), and
// the shape of the four commands that change its ingress configuration (entries per component,
// local auth providers): read it whole, make its stored providers ready to be written back, change
// it in memory, write it back whole.

#include <functional>
#include <optional>
#include <string>

#include "api/options.hpp"
#include "cli/completions.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "completion/completer.hpp"
#include "operations/record_edits.hpp"
#include "vandrel/api_pipeline.hpp"
#include "vandrel/model_ingress_configuration.hpp"

namespace commands {

// Candidates of `kind` in the configuration typed as first positional argument; nothing while
// none is typed.
cli::CompletionFunc InTypedConfig(completion::CompletionType kind, const std::string& project,
                                  const std::string& stage);

using Identities = vandrel::List<vandrel::WorkloadIdentityConfiguration>;

vandrel::ApiResult<std::optional<Identities>> ReadIdentities(Env& env, const std::string& project,
                                                             const std::string& stage, const std::string& config);
vandrel::ApiResult<void> WriteIdentities(Env& env, const std::string& project, const std::string& stage,
                                         const std::string& config, Identities identities);

struct IngressTarget {
  const std::string& project;
  const std::string& stage;
  const std::string& config;
};

// How the command takes a configuration that has no ingresses yet (a 404 answer).
enum class WithoutIngresses {
  StartEmpty,  // adding: from an empty configuration
  Report,      // removing: the error line "No ingresses configured for config '...'", nothing written
};

vandrel::Error ChangeIngresses(Env& env, const IngressTarget& target, WithoutIngresses without,
                               const std::function<Change(vandrel::IngressConfiguration&)>& change);

// What the platform says one entry of `component` needs outside (a DNS record, redirect
// addresses), asked with the entry and, when it names an auth provider, the first of the
// configuration's local providers of that name. A failed request only reaches the debug log.
std::optional<api::IngressComponentOptions> EntrySetup(Env& env, const IngressTarget& target,
                                                       const std::string& component,
                                                       const vandrel::IngressComponentConfiguration& entry,
                                                       const vandrel::IngressConfiguration& ingresses);

// Absent and "" are the same wherever entries and providers are compared.
using operations::SameText;

}  // namespace commands
