#include "commands/resource.hpp"

#include "commands/root.hpp"
#include "completion/completer.hpp"
#include "message/printers.hpp"
#include "utils/config_active.hpp"
#include "utils/exit.hpp"

namespace commands {

void AddProjectFlag(cli::Command& command, std::string& project, const std::string& usage, ProjectRule rule) {
  std::string fallback = utils::GetActiveDefaultProject();
  command.Flags().String(&project, "project", "p", fallback, usage);
  if (rule == ProjectRule::RequiredWithoutDefault && fallback.empty()) (void)command.MarkFlagRequired("project");
  (void)command.RegisterFlagCompletion("project", completion::CompletionFor(completion::CompletionType::Project));
}

void AddStageFlag(cli::Command& command, std::string& stage, const std::string& project, const std::string& usage,
                  bool required) {
  command.Flags().String(&stage, "stage", "s", "", usage);
  if (required) (void)command.MarkFlagRequired("stage");
  (void)command.RegisterFlagCompletion("stage", completion::CompletionFor(completion::CompletionType::Stage, [&project] {
    completion::completion of;
    of.Project = project;
    return of;
  }));
}

std::function<void()> HelpOf(const cli::Command& command) {
  return [&command] { command.PrintHelp(); };
}

void CheckPathNames(std::initializer_list<std::pair<std::string_view, std::string_view>> names) {
  for (const auto& [given, value] : names) {
    if (value != "." && value != "..") continue;
    message::Error("Invalid value \"" + std::string(value) + "\" for " + std::string(given) +
                   ": \".\" and \"..\" are not names");
    utils::Exit(1);
  }
}

std::string OutputType() { return Output.String(); }

bool EarlierThan(const vandrel::Timestamp& a, const vandrel::Timestamp& b) {
  if (a.UnixSeconds() != b.UnixSeconds()) return a.UnixSeconds() < b.UnixSeconds();
  return a.Nanos() < b.Nanos();
}

}  // namespace commands
