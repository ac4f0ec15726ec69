#pragma once
// Every value the shell completion offers, for a flag or a positional argument. A completer is
// made for one kind of value with the context that kind needs (project, stage, configuration,
// build, archived switch) and answers its candidates in the order their source gives them.
// Kinds that ask the platform bound each lookup by utils::CompletionTimeout; any failure
// gives an empty list, and nothing is ever printed.
//
// Wiring a command, with the context read from its flag variables at completion time:
//
//   cmd.RegisterFlagCompletion("project", completion::CompletionFor(completion::CompletionType::Project));
//   cmd.valid_args_function = completion::CompletionFor(completion::CompletionType::StageComponent, [] {
//     completion::completion target;
//     target.Project = project;
//     target.Stage = stage;
//     return target;
//   });

#include <functional>
#include <string>
#include <vector>

#include "cli/completions.hpp"

namespace completion {

enum class CompletionType {
  Project = 0,
  Stage = 1,
  Config = 2,
  StageComponent = 3,
  IngressComponent = 4,
  Identity = 5,
  BuildComponent = 6,
  Build = 7,
  CliConfig = 8,
  Member = 9,  // "<uid>\t<name>"
  Output = 10,
  StageType = 11,
  Role = 12,
  Backup = 13,
};

// What a kind's lookup is asked about; an empty name is sent as an empty path segment.
struct completion {
  std::string Project;
  std::string Stage;
  std::string Config;
  std::string Build;
  bool Archived = false;
};

class completer {
 public:
  // The candidates, unsorted; empty for a kind outside the enumeration.
  std::vector<std::string> Complete() const;

 protected:
  struct completion completion_;
  CompletionType completionType_ = CompletionType::Project;
};

class completerBuilder : public completer {
 public:
  completerBuilder& WithCompletionType(CompletionType type);
  completerBuilder& WithProject(std::string project);
  completerBuilder& WithStage(std::string stage);
  completerBuilder& WithConfig(std::string config);
  completerBuilder& WithBuild(std::string build);
  completerBuilder& Archived();
  // The whole context at once, as a command's flag variables give it.
  completerBuilder& WithContext(struct completion context);
};

// Kind Project with an empty context.
completerBuilder NewCompleterBuilder();

// No completion of this program depends on the shell's active-help setting.
inline constexpr bool ActiveHelpEnabled = false;

// A completion function answering the candidates of `type` with the default directive, its
// context taken from `context` when the shell asks (so that flags typed before count).
cli::CompletionFunc CompletionFor(CompletionType type, std::function<struct completion()> context = {});

}  // namespace completion
