/*
 * Reads and changes parts of a stage's configuration through the session's client. Identities have
 * a plain get and a plain put, while ChangeIngresses hands ReadModifyWrite a read, a change and a
 * write to run as one operation. EntrySetup asks the platform for the options of a single ingress
 * entry, and InTypedConfig builds shell completions for arguments that follow a config name.
 */
#include "commands/stage_config.hpp"

#include "message/printers.hpp"
#include "operations/stage_config.hpp"

namespace commands {

cli::CompletionFunc InTypedConfig(completion::CompletionType kind, const std::string& project,
                                  const std::string& stage) {
  // project and stage are captured by reference, so their values are read when the completion
  // runs, not when it is registered. Both strings must therefore outlive the returned function.
  return [kind, &project, &stage](cli::Command& command, const std::vector<std::string>& args,
                                  const std::string& word) -> cli::Completions {
    // The first argument names the config to look in; until it is typed there is nothing to
    // suggest.
    if (args.empty()) return {};
    std::string config = args.front();
    // The inner lambda may capture the local config by reference because the completer built here
    // is called at once, within the same statement.
    return completion::CompletionFor(kind, [&] {
      completion::completion target;
      target.Project = project;
      target.Stage = stage;
      target.Config = config;
      return target;
    })(command, args, word);
  };
}

vandrel::ApiResult<std::optional<Identities>> ReadIdentities(Env& env, const std::string& project,
                                                             const std::string& stage, const std::string& config) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet(env.ctx, project, stage, config)
        .Execute();
  });
}

vandrel::ApiResult<void> WriteIdentities(Env& env, const std::string& project, const std::string& stage,
                                         const std::string& config, Identities identities) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut(env.ctx, project, stage, config)
        .WorkloadIdentityConfiguration(std::move(identities))
        .Execute();
  });
}

vandrel::Error ChangeIngresses(Env& env, const IngressTarget& target, WithoutIngresses without,
                               const std::function<Change(vandrel::IngressConfiguration&)>& change) {
  // With StartEmpty a configuration that is not found is to be read as an empty one, so that a
  // change can add the first ingress. With Report the handler below is set instead.
  ReadStep step{.what = "config-ingresses",
                .emptyWhenNotFound = without == WithoutIngresses::StartEmpty};
  if (without == WithoutIngresses::Report) {
    step.onNotFound = [&] {
      message::Error("No ingresses configured for config '" +
                     ConfigName(target.config, target.project, target.stage) + "'");
      // An empty error means success, so the handler itself reports no failure beyond the message
      // it has printed.
      return vandrel::Error();
    };
  }
  return ReadModifyWrite(
      env, step,
      [&] {
        return env.session.WithClient([&](vandrel::APIClient& client) {
          return client.PipelineAPI
              .PipelineProjectsProjectStagesStageConfigsConfigIngressesGet(env.ctx, target.project,
                                                                           target.stage, target.config)
              .Execute();
        });
      },
      [&](vandrel::IngressConfiguration& ingresses) {
        // This comes before the change, so the callback sees providers that are already prepared,
        // and those it adds itself don't pass through this step.
        if (ingresses.LocalAuthProviders_) operations::PrepareAuthProvidersForResend(*ingresses.LocalAuthProviders_);
        return change(ingresses);
      },
      [&](vandrel::IngressConfiguration&& ingresses) {
        return env.session.WithClient([&](vandrel::APIClient& client) {
          return client.PipelineAPI
              .PipelineProjectsProjectStagesStageConfigsConfigIngressesPut(env.ctx, target.project,
                                                                           target.stage, target.config)
              .IngressConfiguration(std::move(ingresses))
              .Execute();
        });
      });
}

std::optional<api::IngressComponentOptions> EntrySetup(Env& env, const IngressTarget& target,
                                                       const std::string& component,
                                                       const vandrel::IngressComponentConfiguration& entry,
                                                       const vandrel::IngressConfiguration& ingresses) {
  api::IngressComponentOptionsRequest request{.Component = component, .Ingress = entry};
  // The first local provider with the entry's name goes along with the request. If the entry names
  // none, or no local provider matches, LocalAuthProvider stays unset and the request is sent all
  // the same.
  if (const std::string& name = entry.GetAuthProvider(); !name.empty()) {
    for (const vandrel::AuthProvider& provider : ingresses.GetLocalAuthProviders()) {
      if (provider.GetName() != name) continue;
      request.LocalAuthProvider = provider;
      break;
    }
  }
  auto [answer, err] =
      api::GetIngressComponentOptions(env.ctx, env.session, target.project, target.stage, target.config, request);
  // A failure leaves only a debug line and an empty result, so callers must be able to go on
  // without the options.
  if (err) {
    message::Debug("Failed to get ingress options:", err);
    return std::nullopt;
  }
  // A structured binding is not moved implicitly on return; without std::move the answer would be
  // copied.
  return std::move(answer);
}

}  // namespace commands
