/*
 * Registers the project and stage flags, builds the completions for resource names, and checks
 * those names before a handler sends anything. The completions all go through completeOn, which
 * keeps pointers to the option strings rather than copies, so what it offers follows the flags as
 * they are parsed. CheckTarget and ProjectOrDefault work later, on the values a running handler
 * holds.
 */
#include "commands/target.hpp"

#include <algorithm>
#include <cctype>

#include "completion/completer.hpp"
#include "utils/check.hpp"
#include "utils/settings/config_active.hpp"

namespace commands {

namespace {

// Candidates of `type` within what the pointed-to options hold when the shell asks; a null
// pointer leaves that part of the context empty.
cli::CompletionFunc completeOn(completion::CompletionType type, const std::string* project,
                               const std::string* stage = nullptr, bool archived = false) {
  // The pointers are captured by value and followed at each call. The strings behind them must
  // therefore outlive the command; a local variable passed here would dangle.
  return completion::CompletionFor(type, [project, stage, archived] {
    completion::completion target;
    if (project) target.Project = *project;
    if (stage) target.Stage = *stage;
    target.Archived = archived;
    return target;
  });
}

}  // namespace

void AddProjectFlag(cli::Command& command, std::string& project, const std::string& usage, ProjectRule rule) {
  std::string fallback = utils::GetActiveDefaultProject();
  command.Flags().String(&project, "project", "p", fallback, usage);
  // With a default of "my-project", -p may be left out. With no default, the rule decides whether
  // the parser insists on it or an empty project reaches the handler.
  if (rule == ProjectRule::RequiredWithoutDefault && fallback.empty()) command.MarkFlagRequired("project");
  command.RegisterFlagCompletion("project", completion::CompletionFor(completion::CompletionType::Project));
}

void AddStageFlag(cli::Command& command, std::string& stage, const std::string& project, const std::string& usage,
                  bool required) {
  command.Flags().String(&stage, "stage", "s", "", usage);
  if (required) command.MarkFlagRequired("stage");
  command.RegisterFlagCompletion("stage", completeOn(completion::CompletionType::Stage, &project));
}

cli::CompletionFunc ProjectArg(bool archived) {
  return completeOn(completion::CompletionType::Project, nullptr, nullptr, archived);
}

cli::CompletionFunc StageArg(const std::string& project, bool archived) {
  return completeOn(completion::CompletionType::Stage, &project, nullptr, archived);
}

cli::CompletionFunc StageConfigs(const std::string& project, const std::string& stage) {
  return completeOn(completion::CompletionType::Config, &project, &stage);
}

cli::CompletionFunc BackupArg(const std::string& project, const std::string& stage) {
  return completeOn(completion::CompletionType::Backup, &project, &stage);
}

cli::CompletionFunc ProjectBuilds(const std::string& project) {
  return completeOn(completion::CompletionType::Build, &project);
}

cli::CompletionFunc StageComponents(const std::string& project, const std::string& stage) {
  return completeOn(completion::CompletionType::StageComponent, &project, &stage);
}

// The empty project comes first so that the user gets the fuller missing-project report instead of
// a complaint about a bad name. The names are then checked one at a time, in the order given, and
// the first refusal ends the check.
vandrel::Error CheckTarget(const Env& env, const std::string& project,
                           std::initializer_list<operations::PathName> others) {
  if (vandrel::Error err = utils::CheckMissingProject(project, env.help)) return err;
  if (vandrel::Error err = CheckPathNames({{"--project", project}})) return err;
  for (const auto& name : others) {
    if (vandrel::Error err = CheckPathNames({name})) return err;
  }
  return {};
}

// For example, "web" in project "my-project" and stage "dev" gives "web (my-project/dev)".
std::string ConfigName(const std::string& config, const std::string& project, const std::string& stage) {
  return config + " (" + project + "/" + stage + ")";
}

std::string ProjectOrDefault(const Env& env, const std::string& given) {
  if (!given.empty()) return given;
  std::string fallback = utils::GetActiveDefaultProject(env.store);
  // An empty string counts as blank too, because all_of over nothing is true. The parameter is
  // unsigned char because isspace is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  bool blank = std::all_of(fallback.begin(), fallback.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  return blank ? std::string() : fallback;
}

}  // namespace commands
