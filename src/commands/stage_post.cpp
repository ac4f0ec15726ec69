/*
 * Gives a stage command its project flag and a stage completion that follows that flag, then adds
 * it to the group.
 */
#include "commands/stage_post.hpp"

#include "commands/arg_completion.hpp"
#include "commands/resource.hpp"

namespace commands {

void AddStagePost(cli::Command& group, cli::Command& command, StageOptions& options) {
  AddProjectFlag(command, options.project);
  command.valid_args_function = StageArg(options.project);
  group.AddCommand(command);
}

}  // namespace commands
