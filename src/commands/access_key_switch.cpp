/*
 * Switches an access key on or off by reading its record, changing one field and writing it back.
 * The key's name is checked before any request is made. A key that cannot be read, or is already
 * in the wanted state, ends in a warning without a write and without an error.
 */
#include "commands/access_key_switch.hpp"

#include "commands/change.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "utils/response.hpp"
#include "vandrel/api_default.hpp"
#include "vandrel/client.hpp"

namespace commands {

vandrel::Error SwitchAccessKey(Env& env, const std::string& key, bool active, const std::string& verb) {
  if (vandrel::Error err = CheckPathNames({{"<key-id>", key}})) return err;
  auto [record, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.DefaultAPI.UsersAccessKeysKeyGet(env.ctx, key).Execute();
  });
  // Whatever kept the key from being read, for the user it is not there.
  if (response) utils::PrintResponseDebug(*response);
  if (!record || record->GetKey().empty()) {
    message::Warning("Access-Key '" + key + "' does not exist");
    return {};
  }
  // The texts append "d" to `verb`, so it must be a word like "enable".
  if (record->GetActive() == active) {
    message::Warning("Access-Key '" + key + "' is already " + verb + "d");
    return {};
  }
  // Changes the record that was read, which the PUT below then sends whole.
  record->SetActive(active);
  return ReportChange(
      env,
      {{"Failed to " + verb + " access-key", "the access-key may have been " + verb + "d"},
       "Access-Key '" + key + "' has been " + verb + "d"},
      env.session.WithClient([&](vandrel::APIClient& client) {
        return client.DefaultAPI.UsersAccessKeysKeyPut(env.ctx, key).AccessKey(*record).Execute();
      }));
}

}  // namespace commands
