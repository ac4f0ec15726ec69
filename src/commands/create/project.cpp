/*
 * Creates a project in two calls: a read that tells whether the name is taken, then a PUT that is
 * sent only if it is free. The project comes from the argument, the repository address and display
 * name from flags. CheckExistence judges the read, and ReportChange ends the run after the write.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/create/existence.hpp"
#include "commands/create/project.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::create {

namespace {

ProjectOptions projectOptions;

// ExactArgs lets just one argument through, and the member pointer tells Handle to store it in
// project, which therefore has no flag.
cli::Command projectCmd{{
    .use = "project <project>",
    .short_help = "Create a project",
    .long_help = "Creates a new project.",
    .example = "  vandrel create project my-project --git-url git@example.invalid:team/my-project.git --display-name "
               "\"My Project\"",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(projectOptions, runCreateProject, &ProjectOptions::project),
}};

}  // namespace

vandrel::Error runCreateProject(Env& env, const ProjectOptions& options) {
  // The name becomes part of the path of both requests, so it is checked before either is sent.
  if (vandrel::Error err = CheckPathNames({{"<project>", options.project}})) return err;
  auto [current, response, readErr] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectGet(env.ctx, options.project).Execute();
  });
  ExistenceCheck check = CheckExistence(response, readErr, "Failed to create project");
  // The failure was reported by CheckExistence, so it is only passed on here, and nothing is
  // created.
  if (check.state == Existence::Unknown) return check.err;
  if (check.state == Existence::Exists) {
    message::Error("Project '" + options.project + "' already exists");
    return {};
  }
  vandrel::ProjectNew body;
  body.SetRepoUrl(options.gitUrl);
  body.SetDisplayName(options.displayName);
  return ReportChange(env,
                      {{"Failed to create project", "the project may have been created"},
                       "Project '" + options.project + "' has been created"},
                      env.session.WithClient([&](vandrel::APIClient& client) {
                        return client.PipelineAPI.PipelineProjectsProjectPut(env.ctx, options.project)
                            .ProjectNew(body)
                            .Execute();
                      }));
}

void AddProject(cli::Command& group) {
  projectCmd.Flags().String(&projectOptions.gitUrl, "git-url", "", "", "git clone url of the project repository");
  projectCmd.Flags().String(&projectOptions.displayName, "display-name", "", "", "alternative name for the project");
  // Only the address is required; without --display-name the request carries an empty display
  // name.
  projectCmd.MarkFlagRequired("git-url");
  group.AddCommand(projectCmd);
}

}  // namespace commands::create
