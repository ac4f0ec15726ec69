/*
 * Deletes one access key by its id. No project is involved: runDeleteAccessKey checks the id as a
 * path name, sends the DELETE and hands the result to ReportChange, while AddAccessKey only joins
 * the group because there are no flags to bind.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/delete/access_key.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_default.hpp"
#include "vandrel/client.hpp"

namespace commands::del {

namespace {

AccessKeyOptions accessKeyOptions;

cli::Command accessKeyCmd{{
    .use = "access-key <key-id>",
    .short_help = "Delete access-keys",
    .long_help = "Delete access-keys",
    .example = "  vandrel delete access-key <key-id>",
    .aliases = {"access-keys"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(accessKeyOptions, runDeleteAccessKey, &AccessKeyOptions::key),
}};

}  // namespace

vandrel::Error runDeleteAccessKey(Env& env, const AccessKeyOptions& options) {
  // The id becomes part of the request path, so it is checked before the call is made.
  if (vandrel::Error err = CheckPathNames({{"<key-id>", options.key}})) return err;
  return ReportChange(env,
                      {{"Failed to delete access-key", "the access-key may have been deleted"},
                       "Access-Key '" + options.key + "' has been deleted"},
                      env.session.WithClient([&](vandrel::APIClient& client) {
                        return client.DefaultAPI.UsersAccessKeysKeyDelete(env.ctx, options.key).Execute();
                      }));
}

void AddAccessKey(cli::Command& group) { group.AddCommand(accessKeyCmd); }

}  // namespace commands::del
