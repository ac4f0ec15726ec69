#pragma once
// Logs the user in against a platform endpoint: with the session stored in the configuration
// (verified, and renewed with the refresh token when it no longer verifies), or interactively with
// the device login. The outcome is one of the error types of auth/errors.hpp, or none.

#include <string>

#include "utils/settings/config_store.hpp"
#include "auth/jwt.hpp"
#include "auth/oidc_client.hpp"
#include "base/error.hpp"

namespace auth {

class Authenticator {
 public:
  std::string Endpoint;
  bool UseDeviceFlow = false;

  explicit Authenticator(std::string endpoint, utils::ConfigStore& store = utils::Config())
      : Endpoint(std::move(endpoint)), store_(&store) {}

  Authenticator& WithDeviceFlow() {
    UseDeviceFlow = true;
    return *this;
  }
  vandrel::Error Authenticate();
  // The stored ID token's claims, unverified and without any request: for showing who is logged in.
  vandrel::Result<auth::JWTClaims> ClaimsOffline() const;

 private:
  vandrel::Error deviceFlow(const OIDCClient& client);
  vandrel::Error cachedFlow(const OIDCClient& client);

  utils::ConfigStore* store_;
};

inline Authenticator NewAuthenticator(const std::string& endpoint) { return Authenticator(endpoint); }

}  // namespace auth
