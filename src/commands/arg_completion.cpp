/*
 * Builds the completion functions for positional arguments. The public functions differ only in
 * the type and context they pass to one shared helper.
 */
#include "commands/arg_completion.hpp"

#include "completion/completer.hpp"

namespace commands {

namespace {

// A null pointer means that this context does not apply. The pointers are captured, not the texts,
// so flags parsed later are still seen.
cli::CompletionFunc completeOn(completion::CompletionType type, const std::string* project, const std::string* stage,
                               bool archived) {
  return completion::CompletionFor(type, [project, stage, archived] {
    completion::completion target;
    if (project) target.Project = *project;
    if (stage) target.Stage = *stage;
    target.Archived = archived;
    return target;
  });
}

}  // namespace

cli::CompletionFunc ProjectArg(bool archived) {
  return completeOn(completion::CompletionType::Project, nullptr, nullptr, archived);
}

// The address of `project` is kept, so callers must pass a string that outlives the returned
// function, never a temporary.
cli::CompletionFunc StageArg(const std::string& project, bool archived) {
  return completeOn(completion::CompletionType::Stage, &project, nullptr, archived);
}

cli::CompletionFunc ConfigArg(const std::string& project, const std::string& stage) {
  return completeOn(completion::CompletionType::Config, &project, &stage, false);
}

cli::CompletionFunc BackupArg(const std::string& project, const std::string& stage) {
  return completeOn(completion::CompletionType::Backup, &project, &stage, false);
}

}  // namespace commands
