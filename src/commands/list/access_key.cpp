/*
 * Lists the signed-in user's access keys as a table. The command's handler calls runListAccessKey,
 * which describes the columns and messages in a view, makes the request and leaves the output to
 * RenderList.
 */
#include "commands/list/access_key.hpp"

#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "vandrel/api_default.hpp"

namespace commands::list {

namespace {

// It has no fields, but Handle keeps a reference to an options object, so one must exist as long
// as the command.
AccessKeyOptions accessKeyOptions;

cli::Command accessKeyCmd{{
    .use = "access-key",
    .short_help = "List access-keys",
    .long_help = "Lists available access-keys.",
    .example = "  vandrel list access-keys",
    .aliases = {"access-keys"},
    .annotations = {{"subcommand", "access-key"}},
    .pre_run = middleware::Chain,
    .run = Handle(accessKeyOptions, runListAccessKey),
}};

}  // namespace

vandrel::Error runListAccessKey(Env& env, const AccessKeyOptions&) {
  // No sort or time key is set, and notFoundIsEmpty asks for a not-found answer to be taken as no
  // keys.
  ListView<vandrel::AccessKey> view{
      .columns = {{"key", [](const vandrel::AccessKey& k) { return k.GetKey(); }},
                  {"secret", [](const vandrel::AccessKey& k) { return k.GetSecret(); }},
                  {"created",
                   [clock = utils::ClockOf(env.ctx)](const vandrel::AccessKey& k) {
                     // The current time comes from the clock in the run's context, so a test with
                     // a fixed clock gets the same text each time.
                     return utils::FormatTimeStamp(k.GetCreated(), clock->Now());
                   }},
                  {"enabled", [](const vandrel::AccessKey& k) { return YesNo(k.GetActive()); }}},
      .emptyWarning = "There are no access-keys available",
      .failure = "Failed to get access-keys",
      .rowSeparator = true,
      .notFoundIsEmpty = true,
      .jsonAsReceived = true,
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.DefaultAPI.UsersAccessKeysGet(env.ctx).Execute();
  }));
}

// There are no flags to register, so adding the command is the whole step.
void AddAccessKey(cli::Command& group) { group.AddCommand(accessKeyCmd); }

}  // namespace commands::list
