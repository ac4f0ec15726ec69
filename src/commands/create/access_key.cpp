/*
 * Creates an access key for the user and shows it with its secret. AddAccessKey puts the command
 * into its group; a run passes the middleware chain, then the handler posts the request and leaves
 * the choice between error, raw output and table to ReportChange.
 */
#include "commands/cells.hpp"
#include "commands/change.hpp"
#include "commands/create/access_key.hpp"
#include "commands/handler.hpp"
#include "message/printers.hpp"
#include "message/table.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_default.hpp"
#include "vandrel/client.hpp"

namespace commands::create {

namespace {

AccessKeyOptions accessKeyOptions;

cli::Command accessKeyCmd{{
    .use = "access-key",
    .short_help = "Create access-keys",
    .long_help = "Create access-keys",
    .example = "  vandrel create access-key",
    .aliases = {"access-keys"},
    .pre_run = middleware::Chain,
    .run = Handle(accessKeyOptions, runCreateAccessKey),
}};

}  // namespace

vandrel::Error runCreateAccessKey(Env& env, const AccessKeyOptions&) {
  // There is no project or name to check, so the session is called directly and not through
  // RunProjectChange.
  auto result = env.session.WithClient(
      [&env](vandrel::APIClient& client) { return client.DefaultAPI.UsersAccessKeysPost(env.ctx).Execute(); });
  const std::optional<vandrel::AccessKey>& key = result.value;
  // The secret is shown here once; the platform never gives it again.
  return ReportChange(
      env,
      {{"Failed to create access-key", "the access-key may have been created"},
       "Access-Key created:",
       [&key] {
         // Reading key by reference works because ReportChange runs this callback before it
         // returns, while result is still alive. Without a record the text cells stay empty.
         message::NewTableBuilder()
             .WithHeader({"key", "secret", "enabled"})
             .WithContent({{key ? key->GetKey() : "", key ? key->GetSecret() : "", YesNo(key && key->GetActive())}})
             .WithRowSeperator()
             .Print();
         message::Info(
             "This is the only time you will be able to see the secret revealed, so you should copy and store it at "
             "some place safe.");
       }},
      result);
}

void AddAccessKey(cli::Command& group) { group.AddCommand(accessKeyCmd); }

}  // namespace commands::create
