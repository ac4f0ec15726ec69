#pragma once
// The commands that make one POST on the stage their argument names (suspend, resume): the
// checks, the call, and the one ending of changing commands, worded from the verb.

#include <string>

#include "cli/command.hpp"
#include "commands/project_change.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands {

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

// `post` makes the request on the pipeline service: (service, context, project, stage).
// "Failed to <verb> stage" on failure (a connection closed before the answer leaves "the stage may
// have been <done>"), "Stage '<stage>' <done> successfully" on success.
template <class Post>
vandrel::Error RunStagePost(Env& env, const StageOptions& options, const std::string& verb, const std::string& done,
                            Post post) {
  return RunProjectChange(env, options.project, {{"<stage>", options.stage}},
                          {{"Failed to " + verb + " stage", "the stage may have been " + done},
                           "Stage '" + options.stage + "' " + done + " successfully"},
                          [&](vandrel::APIClient& client) {
                            return post(client.PipelineAPI, vandrel::Context(), options.project, options.stage)
                                .Execute();
                          });
}

// The project flag and the completion of the stage argument on `command`, added to `group`.
void AddStagePost(cli::Command& group, cli::Command& command, StageOptions& options);

}  // namespace commands
