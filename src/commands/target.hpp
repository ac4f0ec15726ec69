#pragma once
// What names the resources a command works on: the -p/--project and -s/--stage flags, the
// completion of the names the shell asks for (projects, stages, configurations, backups, builds,
// components), the check of the names before any request, which is the first step of a handler,
// and how the texts name a stage configuration.

#include <initializer_list>
#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "operations/names.hpp"

namespace commands {

enum class ProjectRule {
  // Required when the active configuration names no default project: without one the parser
  // refuses the command line.
  RequiredWithoutDefault,
  // Never required: the handler's missing-project report (help, error, hints) speaks instead.
  NeverRequired,
};

// -p/--project bound to `project`, its default the active configuration's default project as
// the configuration stands now (at start-up, before the command line is parsed), completed with
// the projects.
void AddProjectFlag(cli::Command& command, std::string& project, const std::string& usage = "name of the project",
                    ProjectRule rule = ProjectRule::RequiredWithoutDefault);

// -s/--stage bound to `stage`, default empty, completed with the stages of the project that
// `project` holds when the shell asks.
void AddStageFlag(cli::Command& command, std::string& stage, const std::string& project,
                  const std::string& usage = "name of the stage", bool required = true);

// Completion functions read the options they are given when the shell asks, so that -p and -s
// typed before the word count.

// The projects; with `archived`, the archived ones.
cli::CompletionFunc ProjectArg(bool archived = false);
// The stages of `project`; with `archived`, the archived ones.
cli::CompletionFunc StageArg(const std::string& project, bool archived = false);
// The configurations of `project`'s stage `stage`, for a <config> argument.
cli::CompletionFunc StageConfigs(const std::string& project, const std::string& stage);
// The backups of `project`'s stage `stage`.
cli::CompletionFunc BackupArg(const std::string& project, const std::string& stage);
// The builds of `project`, for a <build> argument.
cli::CompletionFunc ProjectBuilds(const std::string& project);
// The components running on `project`'s stage `stage`, for every position (exec and
// local-connect).
cli::CompletionFunc StageComponents(const std::string& project, const std::string& stage);

// Names from the command line that go into a request path, each with how the user gave it
// ("--project", "<stage>"): operations::CheckPathNames, whose refusal ends the run with status 1.
using operations::CheckPathNames;

// The missing-project report (help, error, hints) for an empty `project`, given with --project,
// then the check of it and of `others` as CheckPathNames takes them ({"--stage", stage}).
[[nodiscard]] vandrel::Error CheckTarget(const Env& env, const std::string& project,
                                         std::initializer_list<operations::PathName> others = {});

// "<config> (<project>/<stage>)", as the success and error lines name a stage configuration.
std::string ConfigName(const std::string& config, const std::string& project, const std::string& stage);

// The project of a command that takes it as its positional argument rather than with -p: `given`
// when it is not empty, else the active default project unless that is blank, else "".
std::string ProjectOrDefault(const Env& env, const std::string& given);

}  // namespace commands
