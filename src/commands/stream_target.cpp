/*
 * Keeps the target that the streaming commands share, and completes components from its project
 * and stage at call time.
 */
#include "commands/stream_target.hpp"

#include "completion/completer.hpp"

namespace commands {

std::string project;
std::string stage;
std::string component;

cli::CompletionFunc StageComponents() {
  return completion::CompletionFor(completion::CompletionType::StageComponent, [] {
    completion::completion target;
    target.Project = project;
    target.Stage = stage;
    return target;
  });
}

}  // namespace commands
