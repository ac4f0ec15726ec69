#pragma once
// The client of the identity provider found through the platform endpoint: discovery, the device
// login (device authorization and token polling), verification of ID tokens against the
// provider's key set, and renewal with the refresh token. Every request goes through the shared
// HTTP client and carries no credentials of the platform.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "auth/jwt.hpp"
#include "base/error.hpp"
#include "base/result.hpp"
#include "utils/formats/clock.hpp"
#include "vandrel/http.hpp"

namespace auth {

struct OIDCConfig {
  std::string DeviceAuthorizationEndpoint;  // "device_authorization_endpoint"
  std::string TokenEndpoint;                // "token_endpoint"
  std::string JwksUri;                      // "jwks_uri"
  std::string Issuer;                       // "issuer", kept, not checked
};

struct DeviceFlowResponse {
  std::string DeviceCode;               // "device_code"
  std::string UserCode;                 // "user_code"
  std::string VerificationURI;          // "verification_uri"
  std::string VerificationURIComplete;  // "verification_uri_complete"
  std::int64_t ExpiresIn = 0;           // "expires_in", seconds
  std::int64_t Interval = 0;            // "interval", seconds
};

struct OIDCResult {
  std::string AccessToken;    // "access_token"
  std::string TokenType;      // "token_type"
  std::int64_t ExpiresIn = 0;  // "expires_in"
  std::string RefreshToken;   // "refresh_token"
  std::string IdToken;        // "id_token"
};

struct RefreshGrant {
  vandrel::Result<OIDCResult> token;
  int status = 0;  // the answer's status code; 0 when the request could not be sent
};

class OIDCClient {
 public:
  std::string ID;     // the client id
  OIDCConfig Config;  // empty without discovery
  std::string Discovered;  // the address discovery asked, which names the provider where its document does not
  // The time of the device-flow poll; tests put in one whose waits take no real time.
  std::shared_ptr<const utils::Clock> Clock = utils::SystemClock();
  std::shared_ptr<vandrel::HttpClient> Http;  // the shared client unless a test puts in another

  // Fails when the provider refuses (a status other than success, or no device code): such an
  // answer would only lead to empty instructions and polling for nothing.
  vandrel::Result<DeviceFlowResponse> InitDeviceFlow() const;
  // Polls at once, then every interval, until the tokens come, the code expires, or the provider
  // ends the login ("access_denied", "expired_token"); "slow_down" widens the interval by 5 s.
  // An expired code gives empty tokens and no error: they fail verification. The error is set
  // only when the provider ended the login.
  vandrel::Result<OIDCResult> PollDeviceFlow(const DeviceFlowResponse& response) const;
  // Fetches the key set anew and checks the token; claims only on success.
  vandrel::Result<JWTClaims> VerifyToken(const std::string& idToken) const;
  // The refresh-token grant, bounded by the 10 s deadline. A status other than 200 is returned as
  // its status line; a request that could not be sent as a FatalError, for the command line stops
  // there.
  vandrel::Result<OIDCResult> RefreshToken(const std::string& refreshToken) const;
  // The same grant without the debug line, the failed send returned as it is.
  RefreshGrant ExchangeRefreshToken(const std::string& refreshToken) const;
};

// Discovers the provider at `url` + "/.well-known/openid-configuration" within 10 s; with an empty
// `url` nothing is sent and the client has only its id.
vandrel::Result<OIDCClient> NewOIDCClient(const std::string& id, const std::string& url);

// The claims of a token without any check, for showing who is logged in. Claims the token lacks
// read "subject", "issuer", "audience" and "email"; Valid stays false.
vandrel::Result<JWTClaims> ReadClaimsUnverified(const std::string& idToken);

}  // namespace auth
