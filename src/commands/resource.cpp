/*
 * Registers the project and stage flags that commands share and builds the completions that depend
 * on them. The completion callbacks hold references to the bound strings, not copies, so they see
 * values parsed after registration. Those strings must therefore live as long as the command.
 */
#include "commands/resource.hpp"

#include "completion/completer.hpp"
#include "utils/settings/config_active.hpp"

namespace commands {

void AddProjectFlag(cli::Command& command, std::string& project, const std::string& usage, ProjectRule rule) {
  std::string fallback = utils::GetActiveDefaultProject();
  command.Flags().String(&project, "project", "p", fallback, usage);
  // The flag is left optional when there is a fallback, so that a command line without -p can use
  // it.
  if (rule == ProjectRule::RequiredWithoutDefault && fallback.empty()) command.MarkFlagRequired("project");
  command.RegisterFlagCompletion("project", completion::CompletionFor(completion::CompletionType::Project));
}

void AddStageFlag(cli::Command& command, std::string& stage, const std::string& project, const std::string& usage,
                  bool required) {
  command.Flags().String(&stage, "stage", "s", "", usage);
  if (required) command.MarkFlagRequired("stage");
  // Capturing by value would freeze the project as it was at registration, before -p was parsed.
  command.RegisterFlagCompletion("stage", completion::CompletionFor(completion::CompletionType::Stage, [&project] {
    completion::completion of;
    of.Project = project;
    return of;
  }));
}

namespace {

cli::CompletionFunc onStage(completion::CompletionType type, const std::string& project, const std::string& stage) {
  return completion::CompletionFor(type, [&project, &stage] {
    completion::completion target;
    target.Project = project;
    target.Stage = stage;
    return target;
  });
}

}  // namespace

cli::CompletionFunc StageComponents(const std::string& project, const std::string& stage) {
  return onStage(completion::CompletionType::StageComponent, project, stage);
}

cli::CompletionFunc StageConfigs(const std::string& project, const std::string& stage) {
  return onStage(completion::CompletionType::Config, project, stage);
}

cli::CompletionFunc ProjectBuilds(const std::string& project) {
  return completion::CompletionFor(completion::CompletionType::Build, [&project] {
    completion::completion target;
    target.Project = project;
    return target;
  });
}

// Nanoseconds count only when the seconds are equal: 10 s 900 ns comes before 11 s 5 ns, but after
// 10 s 5 ns. Equal times give false both ways, which std::sort requires of its comparison.
bool EarlierThan(const vandrel::Timestamp& a, const vandrel::Timestamp& b) {
  if (a.UnixSeconds() != b.UnixSeconds()) return a.UnixSeconds() < b.UnixSeconds();
  return a.Nanos() < b.Nanos();
}

}  // namespace commands
