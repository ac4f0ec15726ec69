/*
 * Deletes a project and words the success line by what the platform answered. runDeleteProject
 * sends the request itself instead of going through RunProjectChange, since the text depends on
 * the returned record.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/delete/archived.hpp"
#include "commands/delete/project.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::del {

namespace {

ProjectOptions projectOptions;

cli::Command projectCmd{{
    .use = "project <project>",
    .short_help = "Delete a project",
    .long_help = "Deletes an existing project.",
    .example = "  vandrel delete project my-project",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(projectOptions, runDeleteProject, &ProjectOptions::project),
}};

}  // namespace

vandrel::Error runDeleteProject(Env& env, const ProjectOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  auto result = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectDelete(env.ctx, options.project).Execute();
  });
  const std::optional<vandrel::Project>& project = result.value;
  // This runs before the result is checked for failure, so the body may be absent. Status
  // "deleted" gives "Project 'shop' has been deleted"; another status, or no body, takes the
  // archived wording, with a date only if the record carries one.
  std::string done = project && project->GetStatus() == "deleted"
                         ? "has been deleted"
                         : Archived(env, project ? project->GetDeletionDueOk() : std::nullopt);
  return ReportChange(env,
                      {{"Failed to delete project", "the project may have been deleted"},
                       "Project '" + options.project + "' " + done},
                      result);
}

void AddProject(cli::Command& group) {
  projectCmd.valid_args_function = ProjectArg();
  group.AddCommand(projectCmd);
}

}  // namespace commands::del
