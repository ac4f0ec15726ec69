/*
 * Brings an archived project back with two requests: a GET lists the archived projects, and a PUT
 * under the same name writes the match back as active. The handler takes its argument from
 * projectOptions, which Handle ties to the command. Nothing is written unless the GET succeeds and
 * yields the named project, since the PUT's body is filled from that record.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/restore/archived_match.hpp"
#include "commands/restore/project.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::restore {

namespace {

// Defined before projectCmd because that command's initializer passes it to Handle, and objects of
// one file are initialized in the order of their definitions.
ProjectOptions projectOptions;

cli::Command projectCmd{{
    .use = "project <project>",
    .short_help = "Restore a project",
    .long_help = "Restores an archived project.",
    .example = "  vandrel restore project my-project",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(projectOptions, runRestoreProject, &ProjectOptions::project),
}};

}  // namespace

vandrel::Error runRestoreProject(Env& env, const ProjectOptions& options) {
  // The name becomes part of the PUT's path, so it is checked before any request goes out.
  if (vandrel::Error err = CheckPathNames({{"<project>", options.project}})) return err;
  auto [archived, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsGet(env.ctx).Archived(true).Execute();
  });
  if (vandrel::Error failed = utils::PrintResponse(response, err, "Failed to get archived project")) return failed;
  std::optional<vandrel::Project> found = ArchivedNamed(archived, options.project);
  // A name without a match is told to the user here and ends the command before the PUT.
  if (!found) {
    message::Error("Project '" + options.project + "' is not archived or does not exist");
    return {};
  }
  // Only the fields of the body: other keys of the archived record are not the client's to send.
  vandrel::ProjectNew body;
  body.SetRepoUrl(found->GetRepoUrl());
  // Copied only when the archived record has one; otherwise the body leaves the field unset.
  if (auto name = found->GetDisplayNameOk()) body.SetDisplayName(*name);
  body.SetStatus("active");
  return ReportChange(env,
                      {{"Failed to restore project", "the project may have been restored"},
                       "Project '" + options.project + "' has been restored"},
                      env.session.WithClient([&](vandrel::APIClient& client) {
                        return client.PipelineAPI.PipelineProjectsProjectPut(env.ctx, options.project)
                            .ProjectNew(body)
                            .Execute();
                      }));
}

void AddProject(cli::Command& group) {
  projectCmd.valid_args_function = ProjectArg(true);
  group.AddCommand(projectCmd);
}

}  // namespace commands::restore
