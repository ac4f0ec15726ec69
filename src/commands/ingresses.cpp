/*
 * Changes a config's ingress configuration by reading it whole, letting the caller edit it and
 * writing it whole again, and asks the platform for the options that belong to a single ingress
 * entry. ChangeIngresses supplies the read, edit and write steps to ReadModifyWrite, while
 * EntrySetup is a separate lookup whose failure is not fatal.
 */
#include "commands/ingresses.hpp"

#include "message/printers.hpp"
#include "operations/stage_config.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands {

vandrel::Error ChangeIngresses(Env& env, const IngressTarget& target, WithoutIngresses without,
                               const std::function<Change(vandrel::IngressConfiguration&)>& change) {
  // With StartEmpty a missing configuration counts as an empty one, so the first ingress can be
  // added.
  ReadStep step{.what = "config-ingresses",
                .emptyWhenNotFound = without == WithoutIngresses::StartEmpty};
  if (without == WithoutIngresses::Report) {
    step.onNotFound = [&] {
      message::Error("No ingresses configured for config '" +
                     ConfigName(target.config, target.project, target.stage) + "'");
      // The message above has already told the user, so the error returned is empty.
      return vandrel::Error();
    };
  }
  return ReadModifyWrite(
      env, step,
      [&] {
        return env.session.WithClient([&](vandrel::APIClient& client) {
          return client.PipelineAPI
              .PipelineProjectsProjectStagesStageConfigsConfigIngressesGet(vandrel::Context(), target.project,
                                                                           target.stage, target.config)
              .Execute();
        });
      },
      [&](vandrel::IngressConfiguration& ingresses) {
        // This runs before the caller's change, so a provider that the change itself adds does not
        // pass through the preparation.
        if (ingresses.LocalAuthProviders_) operations::PrepareAuthProvidersForResend(*ingresses.LocalAuthProviders_);
        return change(ingresses);
      },
      [&](vandrel::IngressConfiguration&& ingresses) {
        return env.session.WithClient([&](vandrel::APIClient& client) {
          return client.PipelineAPI
              .PipelineProjectsProjectStagesStageConfigsConfigIngressesPut(vandrel::Context(), target.project,
                                                                           target.stage, target.config)
              .IngressConfiguration(std::move(ingresses))
              .Execute();
        });
      });
}

std::optional<api::IngressComponentOptions> EntrySetup(const IngressTarget& target, const std::string& component,
                                                       const vandrel::IngressComponentConfiguration& entry,
                                                       const vandrel::IngressConfiguration& ingresses) {
  api::IngressComponentOptionsRequest request{.Component = component, .Ingress = entry};
  // An entry without a provider name, or with a name no local provider has, leaves
  // LocalAuthProvider unset. Otherwise the first provider of that name is taken.
  if (const std::string& name = entry.GetAuthProvider(); !name.empty()) {
    for (const vandrel::AuthProvider& provider : ingresses.GetLocalAuthProviders()) {
      if (provider.GetName() != name) continue;
      request.LocalAuthProvider = provider;
      break;
    }
  }
  auto [answer, err] =
      api::GetIngressComponentOptions(vandrel::Context(), target.project, target.stage, target.config, request);
  // The reason goes to the debug output only; the caller sees nullopt and carries on without the
  // options.
  if (err) {
    message::Debug("Failed to get ingress options:", err);
    return std::nullopt;
  }
  // A structured binding is not moved implicitly on return, so without std::move the answer would
  // be copied.
  return std::move(answer);
}

}  // namespace commands
