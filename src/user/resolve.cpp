/*
 * Turns an id, or a display text holding one, into a user record. ResolveUser passes one
 * process-wide cache to ResolveUserIn, which picks out the id and asks Cache::Get. Get goes to the
 * API only for an id it has not stored, and failures come back as an empty record that
 * ResolveUserIn turns into an error.
 */
#include "user/resolve.hpp"

#include <re2/re2.h>

#include "message/printers.hpp"
#include "vandrel/api_default.hpp"

namespace user {

namespace {

// Unanchored: the id may stand anywhere in a display text.
const RE2& uuidPattern() {
  // Compiled on the first call and shared by later ones.
  static const RE2 pattern("([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})");
  return pattern;
}

}  // namespace

vandrel::User Cache::Get(const vandrel::APIClient& client, const std::string& uid) {
  // Held during the request as well, so lookups of other ids in this cache wait for it too.
  std::lock_guard<std::mutex> lock(mu_);
  auto found = users_.find(uid);
  if (found != users_.end()) return found->second;
  auto [fetched, response, err] = client.DefaultAPI.UsersUserGet(vandrel::Context(), uid).Execute();
  message::Debug("resolving user from api:", uid);
  // Whatever failed, the caller only learns that there is no such user.
  vandrel::User record = !err && fetched ? *fetched : vandrel::User();
  users_.emplace(uid, record);
  return record;
}

std::pair<vandrel::User, vandrel::Error> ResolveUserIn(Cache& cache, const vandrel::APIClient& client,
                                                       const std::string& uid) {
  std::string id = uid;
  if (uid.find(" - uid:") != std::string::npos) {
    std::string found;
    if (RE2::PartialMatch(uid, uuidPattern(), &found)) id = found;
  }
  vandrel::User record = cache.Get(client, id);
  // An empty uid is the only trace a failed lookup leaves, whether it was just made or came from
  // the map.
  if (record.GetUid().empty()) return {vandrel::User(), vandrel::NewError("user not found")};
  return {record, vandrel::Error()};
}

std::pair<vandrel::User, vandrel::Error> ResolveUser(const vandrel::APIClient& client, const std::string& uid) {
  static Cache c;
  return ResolveUserIn(c, client, uid);
}

}  // namespace user
