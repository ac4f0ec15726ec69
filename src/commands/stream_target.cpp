#include "commands/stream_target.hpp"

#include "completion/completer.hpp"

namespace commands {

std::string project;
std::string stage;
std::string component;

cli::CompletionFunc StageComponents() {
  return completion::CompletionFor(completion::CompletionType::StageComponent,
                                   [] { return completion::completion{.Project = project, .Stage = stage}; });
}

}  // namespace commands
