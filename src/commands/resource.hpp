#pragma once
// What every resource command shares: the -p/--project and -s/--stage flags, the check of names
// that go into a request path, the raw output type, and the sort orders of its tables.
//
// A handler is a function `run<Verb><Noun>(Env&, const <Noun>Options&)` (commands/handler.hpp
// binds it to the parser) that returns its failure instead of ending the process. List commands
// describe their table for RenderList (commands/list_view.hpp; list/stage.cpp is the model);
// commands that change something end with ReportChange (commands/change.hpp).

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cli/command.hpp"
#include "base/error.hpp"
#include "operations/names.hpp"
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

// The components running on the stage named by `project` and `stage` when the shell asks, for
// every position (exec and local-connect).
cli::CompletionFunc StageComponents(const std::string& project, const std::string& stage);

// The configurations of that stage, for a <config> argument.
cli::CompletionFunc StageConfigs(const std::string& project, const std::string& stage);

// The builds of the project that `project` holds when the shell asks, for a <build> argument.
cli::CompletionFunc ProjectBuilds(const std::string& project);

// Names from the command line that go into a request path, each with how the user gave it
// ("--project", "<stage>"): operations::CheckPathNames, whose refusal ends the run with status 1.
using operations::CheckPathNames;

// Sorts `list` by `less`, leaving a list that is already in order, as most answers are, as it is.
template <class T, class Less>
void SortUnlessInOrder(std::vector<T>& list, Less less) {
  if (!std::is_sorted(list.begin(), list.end(), less)) std::sort(list.begin(), list.end(), less);
}

// Sorts in place by the key's bytes, ascending; equal keys in no particular order.
template <class T, class Key>
void SortByName(std::vector<T>& list, Key key) {
  SortUnlessInOrder(list, [&key](const T& a, const T& b) { return key(a) < key(b); });
}

// Earlier first, to the nanosecond; an absent time is the zero time, so it comes first.
bool EarlierThan(const vandrel::Timestamp& a, const vandrel::Timestamp& b);

// Sorts in place by a time, oldest first; `key` gives the time (the zero time when absent).
template <class T, class Key>
void SortByTime(std::vector<T>& list, Key key) {
  SortUnlessInOrder(list, [&key](const T& a, const T& b) { return EarlierThan(key(a), key(b)); });
}

}  // namespace commands
