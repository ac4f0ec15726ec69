#include "commands/stage_config.hpp"


namespace commands {

cli::CompletionFunc InTypedConfig(completion::CompletionType kind, const std::string& project,
                                  const std::string& stage) {
  return [kind, &project, &stage](cli::Command& command, const std::vector<std::string>& args,
                                  const std::string& word) -> cli::Completions {
    if (args.empty()) return {};
    std::string config = args.front();
    return completion::CompletionFor(kind, [&] {
      completion::completion target;
      target.Project = project;
      target.Stage = stage;
      target.Config = config;
      return target;
    })(command, args, word);
  };
}

}  // namespace commands
