/*
 * Produces the candidate words for shell completion. CompletionFor wraps a kind and an optional
 * context source in a function; when the shell calls it, a fresh builder is filled and Complete
 * picks the source for that kind. Sources are fixed word lists, the local configuration store or
 * platform lookups. The context fields a kind does not use are ignored.
 */
#include "completion/completer.hpp"

#include "api/options.hpp"
#include "api/session.hpp"
#include "completion/lookup.hpp"
#include "completion/platform_kinds.hpp"
#include "utils/settings/config_store.hpp"

namespace completion {

namespace {

std::vector<std::string> cliConfigs() {
  std::vector<std::string> names;
  // The map is kept in a named variable because items() only refers to it; a temporary could be
  // gone before the loop runs.
  nlohmann::json configs = utils::Config().GetMap("configs");
  for (const auto& [name, config] : configs.items()) names.push_back(name);
  return names;
}

auto optionNames(const std::vector<api::NamedOption>& options) {
  std::vector<std::string> out;
  for (const api::NamedOption& option : options) out.push_back(option.Name);
  return out;
}

}  // namespace

std::vector<std::string> completer::Complete() const {
  const struct completion& c = completion_;
  switch (completionType_) {
    case CompletionType::Project:
      // Only Project and Stage pass the archived switch on; for the other kinds it has no effect.
      return Projects(c.Archived);
    case CompletionType::Stage:
      return Stages(c.Project, c.Archived);
    case CompletionType::Config:
      return Configs(c.Project, c.Stage);
    case CompletionType::StageComponent:
      return StageComponents(c.Project, c.Stage);
    case CompletionType::IngressComponent:
      // The options call needs project, stage and configuration together, and its answer holds
      // more than names. It therefore goes through Lookup directly, with optionNames taking the
      // names out of the component list.
      return Lookup(
          [&](const vandrel::Context& ctx) {
            return api::GetIngressOptions(ctx, api::ProcessSession(), c.Project, c.Stage, c.Config);
          },
          [](const api::IngressConfigurationOptions& o) { return optionNames(o.Components); });
    case CompletionType::Identity:
      return Lookup(
          [&](const vandrel::Context& ctx) {
            return api::GetIdentityOptions(ctx, api::ProcessSession(), c.Project, c.Stage, c.Config);
          },
          [](const api::IdentityConfigurationOptions& o) { return optionNames(o.Identities); });
    case CompletionType::BuildComponent:
      return BuildComponents(c.Project, c.Build);
    case CompletionType::Build:
      return Builds(c.Project);
    case CompletionType::CliConfig:
      return cliConfigs();
    case CompletionType::Output:
      // "table" is the default and needs no typing.
      return {"json", "yaml"};
    case CompletionType::StageType:
      return {"dev", "qa", "prod"};
    case CompletionType::Role:
      return {"owner", "member"};
    case CompletionType::Member:
      return Members(c.Project);
    case CompletionType::Backup:
      return Backups(c.Project, c.Stage);
  }
  return {};
}

// The setters change this builder and return it, so calls can be chained. Each one overwrites what
// an earlier call set.
completerBuilder& completerBuilder::WithCompletionType(CompletionType type) {
  completionType_ = type;
  return *this;
}
completerBuilder& completerBuilder::WithProject(std::string project) {
  completion_.Project = std::move(project);
  return *this;
}
completerBuilder& completerBuilder::WithStage(std::string stage) {
  completion_.Stage = std::move(stage);
  return *this;
}
completerBuilder& completerBuilder::WithConfig(std::string config) {
  completion_.Config = std::move(config);
  return *this;
}
completerBuilder& completerBuilder::WithBuild(std::string build) {
  completion_.Build = std::move(build);
  return *this;
}
// Can only switch archived entries on; WithContext is the way to set the flag back to false.
completerBuilder& completerBuilder::Archived() {
  completion_.Archived = true;
  return *this;
}
// Replaces all context fields, so a name set before this call is lost, while one set after it
// overrides the context. The completion type stays as it was.
completerBuilder& completerBuilder::WithContext(struct completion context) {
  completion_ = std::move(context);
  return *this;
}

completerBuilder NewCompleterBuilder() { return completerBuilder(); }

cli::CompletionFunc CompletionFor(CompletionType type, std::function<struct completion()> context) {
  // The kind and the context source are captured by copy, since this function is called long after
  // CompletionFor has returned. The words already typed are not looked at, so the candidates are
  // not narrowed by prefix here.
  return [type, context](cli::Command&, const std::vector<std::string>&, const std::string&) {
    // Must be a copy, not a reference: the chain returns a reference to a temporary that dies at
    // the end of this statement.
    completerBuilder builder = NewCompleterBuilder().WithCompletionType(type);
    // Calling an empty std::function throws, and kinds such as Output or Role need no context at
    // all.
    if (context) builder.WithContext(context());
    return cli::Completions{builder.Complete(), cli::Directive::Default};
  };
}

}  // namespace completion
