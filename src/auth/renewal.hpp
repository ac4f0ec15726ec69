#pragma once
// The one renewal of a login session, shared by the command line and the MCP server. Providers
// rotate refresh tokens: each works once, and presenting a spent one again revokes the whole
// session. So a renewal runs under the lock beside the configuration file, shared by every process
// of this program, looks at the stored tokens first, and adopts them when another process has
// renewed already; otherwise it exchanges and stores the new tokens before the lock is released,
// so no renewal is ever lost. The lock serves the file and never costs the session: where it
// cannot be had (it cannot be made or opened, or another holder keeps it past the wait) or the
// file cannot be read again, the session is still renewed, for this process only, and nothing is
// written. It never prints and never ends the process.

#include <functional>
#include <map>
#include <string>

#include "utils/settings/config_store.hpp"
#include "auth/oidc_client.hpp"
#include "base/error.hpp"

namespace auth {

// The refresh-token grant; it bounds itself in time.
using RefreshExchange = std::function<vandrel::Result<OIDCResult>(const std::string& refreshToken)>;

struct RenewalOutcome {
  // The tokens to use now: the stored ones when `adopted`, else the exchange's answer.
  OIDCResult tokens;
  bool adopted = false;     // another process had renewed: nothing was exchanged or written
  vandrel::Error err;       // nothing changed: the exchange failed
  vandrel::Error writeErr;  // renewed, but the file still holds the old tokens
  vandrel::Error inMemory;  // why the renewal ran without the lock or without writing
  std::string storedRefreshToken;  // what the file held, as read under the lock; "" when unread
};

// The token keys a renewal stores: the access, refresh and ID tokens that `tokens` carries.
std::map<std::string, std::string> StoredTokenValues(const OIDCResult& tokens);

// Renews the session whose refresh token this process holds (`heldRefreshToken`). The new tokens
// go to the file's token keys only (StoredTokenValues). `outdatedOnDisk` is a refresh token that
// the file is known to hold from before renewals made in memory: finding it there is nothing new.
RenewalOutcome RenewSession(utils::ConfigStore& store, const std::string& heldRefreshToken,
                            const RefreshExchange& exchange, const std::string& outdatedOnDisk = "");

}  // namespace auth
