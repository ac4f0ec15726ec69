#include "auth/renewal.hpp"

#include <map>

#include "utils/file_lock.hpp"

namespace auth {

std::string RenewalLockPath(const utils::ConfigStore& store) { return store.Path() + ".lock"; }

std::map<std::string, std::string> StoredTokenValues(const utils::OIDCResult& tokens) {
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
                            const RefreshExchange& exchange) {
  RenewalOutcome out;
  utils::FileLockResult locked = utils::LockFile(RenewalLockPath(store), kRenewalLockWait);
  if (locked.err) {
    out.err = vandrel::WrapPrefix("wait for another renewal", locked.err);
    return out;
  }
  if (vandrel::Error err = store.ReadFromDisk()) {
    out.err = vandrel::WrapPrefix("re-read the stored tokens", err);
    return out;
  }
  // The file's own values: a value set for this run or in the environment says nothing of what
  // another process stored.
  std::string storedRefresh = store.FileString("token.refresh_token");
  if (!storedRefresh.empty() && storedRefresh != heldRefreshToken) {
    out.adopted = true;
    out.tokens.AccessToken = store.FileString("token.access_token");
    out.tokens.TokenType = store.FileString("token.token_type");
    out.tokens.RefreshToken = storedRefresh;
    out.tokens.IdToken = store.FileString("token.id_token");
    return out;
  }
  utils::TokenResult renewed = exchange(heldRefreshToken);
  if (renewed.err) {
    out.err = renewed.err;
    return out;
  }
  out.tokens = renewed.result;
  out.writeErr = store.WriteFileValues(StoredTokenValues(out.tokens));
  return out;
}

}  // namespace auth
