#include "auth/renewal.hpp"

#include <map>

#include "utils/settings/file_lock.hpp"

namespace auth {

std::map<std::string, std::string> StoredTokenValues(const OIDCResult& tokens) {
  // Only what the answer carries replaces the stored tokens: a provider that keeps its refresh
  // token leaves it out of the answer.
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : {std::pair{"token.id_token", &tokens.IdToken},
                                   std::pair{"token.refresh_token", &tokens.RefreshToken},
                                   std::pair{"token.access_token", &tokens.AccessToken}}) {
    if (!value->empty()) values[key] = *value;
  }
  return values;
}

RenewalOutcome RenewSession(utils::ConfigStore& store, const std::string& heldRefreshToken,
                            const RefreshExchange& exchange, const std::string& outdatedOnDisk) {
  RenewalOutcome out;
  utils::FileLockResult locked = store.LockFile();
  out.inMemory = locked.err;
  // Even without the lock the file is read: another process may have renewed meanwhile.
  if (vandrel::Error err = store.ReadFromDisk()) {
    if (!out.inMemory) out.inMemory = err;
    locked.lock = utils::FileLock();
  } else {
    // The file's own values: a value set for this run or in the environment says nothing of what
    // another process stored.
    std::string storedRefresh = store.FileString("token.refresh_token");
    out.storedRefreshToken = storedRefresh;
    if (!storedRefresh.empty() && storedRefresh != heldRefreshToken && storedRefresh != outdatedOnDisk) {
      out.adopted = true;
      out.tokens.AccessToken = store.FileString("token.access_token");
      out.tokens.TokenType = store.FileString("token.token_type");
      out.tokens.RefreshToken = storedRefresh;
      out.tokens.IdToken = store.FileString("token.id_token");
      return out;
    }
  }
  vandrel::Result<OIDCResult> renewed = exchange(heldRefreshToken);
  if (renewed.err) {
    out.err = renewed.err;
    return out;
  }
  out.tokens = renewed.value;
  if (!out.inMemory) out.writeErr = store.WriteFileValues(locked.lock, StoredTokenValues(out.tokens));
  return out;
}

}  // namespace auth
