#pragma once
// The credentials behind the MCP server's API client, in one of three forms: an access key given
// to the server (pinned: used as it is, never renewed or reloaded), an access key stored as the
// configuration's token type (never renewed, but a changed stored key is picked up), or the login
// session stored by `vandrel login` (renewed with its refresh token through the shared renewal,
// which also stores the new tokens). One renewal runs at a time: a call refused while it runs, or
// whose request went out before it ended, takes its outcome, so calls refused at once cause one
// exchange and a refresh token whose answer never came is not sent again for them.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "auth/renewal.hpp"
#include "utils/settings/config_store.hpp"
#include "auth/oidc_client.hpp"
#include "base/error.hpp"
#include "base/result.hpp"
#include "vandrel/url.hpp"

namespace mcp {

class tokenSource {
 public:
  struct Credentials {
    std::string tokenType;
    std::string accessToken;
    std::uint64_t renewals = 0;  // renewals ended when these were read
  };

  tokenSource(std::string type, std::string token, std::string refresh, bool pinnedKey)
      : pinned(pinnedKey), tokenType(std::move(type)), accessToken(std::move(token)), refreshToken(std::move(refresh)) {}

  // Type and token, read under the lock.
  Credentials current() const;
  // The token to use instead of the refused `sent` credentials: the one another call obtained
  // meanwhile, the stored one another process renewed, or a new one from the provider; or the
  // failure of the renewal that was running or ended since `sent` was read.
  vandrel::Result<std::string> refresh(const Credentials& sent);
  // The token to use instead of `staleToken`, re-read from the configuration file.
  vandrel::Result<std::string> reloadFromDisk(const std::string& staleToken);

  // Set at construction, never changed afterwards.
  const bool pinned;
  std::optional<auth::OIDCClient> oidc;  // absent for access keys
  utils::ConfigStore* store = nullptr;    // absent for a pinned key
  vandrel::ParsedURL origin;              // the endpoint, for the plain-http rule on a reloaded key
  // Hears that renewed tokens could not be stored; the server keeps them for its own calls.
  std::function<void(const vandrel::Error&)> reportWriteFailure;
  // Hears, once, why renewals run in memory only (the file cannot be locked or read).
  std::function<void(const vandrel::Error&)> reportInMemory;

 private:
  // Takes type, token and refresh token from the file (each only when non-empty), under mu.
  vandrel::Error adopt(const std::string& type, const std::string& token, const std::string& refresh);

  // Applies a renewal's outcome, under mu; the failure, if any.
  vandrel::Error take(const auth::RenewalOutcome& renewed);

  mutable std::mutex mu;
  std::condition_variable renewalEnded;
  bool renewing = false;
  std::uint64_t renewals = 0;  // ended
  vandrel::Error lastFailure;  // of the last renewal that ended
  bool inMemoryReported = false;
  // The refresh token the file held when a renewal last ran in memory: older than this source's.
  std::string outdatedOnDisk;
  std::string tokenType;
  std::string accessToken;
  std::string refreshToken;
};

// The source for the credentials stored for `endpoint`: a stored access key, or the login session
// with the identity provider discovered through the endpoint.
vandrel::Result<std::shared_ptr<tokenSource>> newTokenSource(const std::string& endpoint, utils::ConfigStore& store);

// The refresh-token grant of the login session, within 10 s so that a hung provider cannot stall
// every call waiting for the lock; its own request, sent through the shared HTTP client.
vandrel::Result<auth::OIDCResult> exchangeRefreshToken(const auth::OIDCClient& oidc, const std::string& refreshToken);

// The refusal of an access key to a plain-http endpoint that is not this machine, or no error.
vandrel::Error CheckAccessKeyTransport(const vandrel::ParsedURL& endpoint);

// Whether `url` is plain http to a host other than exactly "localhost" or a loopback literal.
bool isPlainHTTPToRemoteHost(const vandrel::ParsedURL& url);

}  // namespace mcp
