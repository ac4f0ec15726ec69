/*
 * Stores a project's personal access token with a PUT, which also replaces an earlier one. AddPat
 * binds the flags to patOptions, and Handle passes these to runCreatePat, which fills the request
 * body and lets RunProjectChange check the project, make the call and report it.
 */
#include "commands/create/pat.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::create {

namespace {

PatOptions patOptions;

cli::Command patCmd{{
    .use = "pat",
    .short_help = "Store a project's personal access token",
    .long_help = "Stores (or replaces) the personal access token (PAT) associated with a project. Each project can "
                 "have one PAT max.",
    .example = "  vandrel create pat -p my-project --name vo-quill --token ox-bundle",
    .aliases = {"personal-access-token"},
    .pre_run = middleware::Chain,
    .run = Handle(patOptions, runCreatePat),
}};

}  // namespace

vandrel::Error runCreatePat(Env& env, const PatOptions& options) {
  vandrel::ProjectPatRequest body;
  body.SetName(options.name);
  body.SetToken(options.token);
  // The list of names is empty because the token's name and value travel in the body, not in the
  // path; only the project is checked. The success line repeats the name but not the secret.
  return RunProjectChange(env, options.project, {},
                          {{"Failed to store personal access token", "the personal access token may have been stored"},
                           "Personal access token '" + options.name + "' stored for project '" + options.project + "'"},
                          [&](vandrel::APIClient& client) {
                            return client.PipelineAPI
                                .PipelineProjectsProjectKeysPatPut(env.ctx, options.project)
                                .ProjectPatRequest(body)
                                .Execute();
                          });
}

void AddPat(cli::Command& group) {
  AddProjectFlag(patCmd, patOptions.project);
  patCmd.Flags().String(&patOptions.name, "name", "", "", "name/identity associated with the PAT");
  patCmd.Flags().String(&patOptions.token, "token", "", "", "PAT's secret value");
  // An omitted name or token would otherwise go out as empty text in a request that overwrites
  // what is stored.
  patCmd.MarkFlagRequired("name");
  patCmd.MarkFlagRequired("token");
  group.AddCommand(patCmd);
}

}  // namespace commands::create
