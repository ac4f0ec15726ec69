#pragma once
// What every resource command shares: the -p/--project and -s/--stage flags, the check of names
// that go into a request path, the raw output type, and the sort orders of its tables.
//
// A handler runs these steps, in this order (list/stage.cpp is the model):
//
//   vandrel::Error runListStage(cli::Command& command, const cli::Args&) {
//     utils::CheckMissingProject(project, commands::HelpOf(command));
//     commands::CheckPathNames({{"--project", project}});
//     auto [stages, response, err] = api::API()->PipelineAPI
//         .PipelineProjectsProjectStagesGet(vandrel::Context(), project).Archived(archived).Execute();
//     utils::PrintResponse(response, err, "Failed to get stages");  // ends the run on a failure
//     if (stages.empty()) {                                          // before the raw output
//       message::Warning("No stages found for project '" + project + "'");
//       return {};
//     }
//     if (utils::NewRawPrinter().WithContent(stages).WithType(commands::OutputType()).Print()) return {};
//     commands::SortByName(stages, [](const vandrel::Stage& s) -> const std::string& { return s.GetName(); });
//     std::vector<std::vector<std::string>> rows;
//     for (const vandrel::Stage& s : stages) rows.push_back({...});  // absent field: empty cell
//     message::NewTableBuilder().WithHeader({...}).WithContent(std::move(rows)).Print();
//     return {};
//   }
//
// A read where finding nothing is normal passes an answer to utils::PrintResponseDebug instead
// and prints its warning on any failure. A command that changes something ends with a success
// line naming what it changed.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.hpp"
#include "vandrel/timestamp.hpp"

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

// The help printer CheckMissingProject runs.
std::function<void()> HelpOf(const cli::Command& command);

// Names from the command line that go into a request path, each with how the user gave it
// ("--project", "<stage>"). A name "." or ".." would address another resource: it gets the error
// line `Invalid value ".." for --project: "." and ".." are not names` and the run ends with
// status 1, before any request.
void CheckPathNames(std::initializer_list<std::pair<std::string_view, std::string_view>> names);

// The text of the global --output flag, for the raw printer.
std::string OutputType();

// Sorts in place by the key's bytes, ascending; equal keys in no particular order.
template <class T, class Key>
void SortByName(std::vector<T>& list, Key key) {
  std::sort(list.begin(), list.end(), [&key](const T& a, const T& b) { return key(a) < key(b); });
}

// Earlier first, to the nanosecond; an absent time is the zero time, so it comes first.
bool EarlierThan(const vandrel::Timestamp& a, const vandrel::Timestamp& b);

// Sorts in place by a time, oldest first; `key` gives the time (the zero time when absent).
template <class T, class Key>
void SortByTime(std::vector<T>& list, Key key) {
  std::sort(list.begin(), list.end(), [&key](const T& a, const T& b) { return EarlierThan(key(a), key(b)); });
}

}  // namespace commands
