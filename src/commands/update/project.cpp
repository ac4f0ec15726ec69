/*
 * Updates a project by reading its record, merging in the flags the user gave, and writing both
 * fields back with a PUT. runUpdateProject settles the project name first and uses that local
 * name, not the option, for the check, both requests and the success line. A failed read ends the
 * run before the write.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "commands/update/project.hpp"
#include "middleware/chain.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::update {

namespace {

ProjectOptions projectOptions;

cli::Command projectCmd{{
    .use = "project <project>",
    .short_help = "Update a project",
    .long_help = "Updates an existing project.",
    .example = "  vandrel update project my-project --git-url git@example.invalid:team/my-project.git --display-name "
               "\"My Project\"",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(projectOptions, runUpdateProject, &ProjectOptions::project),
}};

}  // namespace

vandrel::Error runUpdateProject(Env& env, const ProjectOptions& options) {
  // An argument of "" passes ExactArgs, so this is where it turns into the default project. If
  // that is blank as well, CheckTarget reports the missing project.
  std::string project = ProjectOrDefault(env, options.project);
  if (vandrel::Error err = CheckTarget(env, project)) return err;
  auto [current, readResponse, readErr] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectGet(env.ctx, project).Execute();
  });
  // Without the current record the write would clear what the user did not give.
  if (vandrel::Error err = utils::PrintResponse(readResponse, readErr, "Failed to get project")) return err;
  vandrel::ProjectNew body;
  // Empty means "not given", so a repository address can be replaced but not emptied with this
  // flag.
  body.SetRepoUrl(!options.gitUrl.empty() ? options.gitUrl : current ? current->GetRepoUrl() : "");
  // The marker, not emptiness, means "not given" here: --display-name "" writes an empty name,
  // while leaving the flag out writes the current one. The null test on current keeps a read that
  // reported no error but brought no record from being dereferenced.
  body.SetDisplayName(options.displayName != kKeepDisplayName ? options.displayName
                      : current                               ? current->GetDisplayName()
                                                              : "");
  return ReportChange(
      env,
      {{"Failed to update project", "the project may have been updated"}, "Project '" + project + "' has been updated"},
      env.session.WithClient([&](vandrel::APIClient& client) {
        return client.PipelineAPI.PipelineProjectsProjectPut(env.ctx, project).ProjectNew(body).Execute();
      }));
}

void AddProject(cli::Command& group) {
  projectCmd.Flags().String(&projectOptions.gitUrl, "git-url", "", "", "git clone url to the project repository");
  projectCmd.Flags().String(&projectOptions.displayName, "display-name", "", kKeepDisplayName,
                            "alternative name for the project");
  // There is no -p on this command; the argument itself is the project, so the completion needs no
  // context.
  projectCmd.valid_args_function = ProjectArg();
  group.AddCommand(projectCmd);
}

}  // namespace commands::update
