/*
 * Talks to the identity provider over HTTP: discovery, the device login, token refresh and
 * verification of ID tokens. NewOIDCClient reads the provider's addresses into Config, and the
 * later calls send their requests to those. InitDeviceFlow checks the addresses that it and
 * PollDeviceFlow need and has to come first, since PollDeviceFlow works on its answer. Token
 * answers are decoded in one place, DecodeResult, while VerifyToken leaves parsing and checking to
 * the functions of auth/jwt.hpp.
 */
#include "auth/oidc_client.hpp"

#include "api/http_client.hpp"
#include "api/json_fields.hpp"
#include "message/printers.hpp"
#include "utils/check.hpp"
#include "utils/timeout.hpp"
#include "vandrel/query.hpp"

namespace auth {

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr std::int64_t kDefaultInterval = 5;
// What the device-flow standard asks of a client told to slow down, for that and every later poll.
constexpr std::int64_t kSlowDownStep = 5;

vandrel::Error Fail(const std::string& text) { return vandrel::MakeError<utils::Err>(text); }

// A request to one of the addresses the discovery document gave cannot be formed when the
// document named none; the error says which one is missing, and of which provider.
vandrel::Error Published(const OIDCClient& client, const std::string& address, const std::string& what) {
  if (!address.empty()) return {};
  // Without an issuer from the discovery document, the URL used for discovery names the provider.
  const std::string& provider = client.Config.Issuer.empty() ? client.Discovered : client.Config.Issuer;
  return Fail("the identity provider at " + provider + " published no " + what);
}

constexpr const char* kTokenEndpoint = "token endpoint";

vandrel::Result<vandrel::HttpResponse> Send(const std::shared_ptr<vandrel::HttpClient>& http, const std::string& method,
                         const std::string& url, const vandrel::QueryValues& form, const vandrel::Context& ctx) {
  vandrel::HttpRequest request;
  request.method = method;
  request.url = url;
  request.context = ctx;
  if (method == "POST") {
    request.body = vandrel::EncodeQuery(form);
    vandrel::SetHeader(request.headers, "Content-Type", kFormType);
  }
  // A caller that passes no HTTP client, as discovery does, gets the shared one.
  return (http ? http : api::DefaultHttpClient())->Do(request, ctx);
}

vandrel::Context Limited() { return vandrel::Context().WithTimeout(utils::Timeout); }

vandrel::Error DecodeResult(const std::string& body, OIDCResult& out) {
  nlohmann::json o;
  if (vandrel::Error e = api::ParseObject(body, o)) return e;
  // All five reads run while the list is built; the loop then returns the first error in list
  // order. On failure out may therefore be partly filled.
  for (vandrel::Error e :
       {api::ReadField(o, "access_token", out.AccessToken), api::ReadField(o, "token_type", out.TokenType),
        api::ReadField(o, "expires_in", out.ExpiresIn), api::ReadField(o, "refresh_token", out.RefreshToken),
        api::ReadField(o, "id_token", out.IdToken)}) {
    if (e) return e;
  }
  return {};
}

// The provider's "error" and, where given, its "error_description", from an error answer.
std::string ProviderError(const std::string& body) {
  nlohmann::json o;
  if (api::ParseObject(body, o)) return "";
  std::string error, description;
  // Both fields are optional: a missing or odd one leaves its text empty.
  vandrel::BestEffort(api::ReadField(o, "error", error));
  vandrel::BestEffort(api::ReadField(o, "error_description", description));
  return description.empty() ? error : error + " (" + description + ")";
}

std::string ProviderErrorCode(const std::string& body) {
  nlohmann::json o;
  std::string error;
  if (!api::ParseObject(body, o)) vandrel::BestEffort(api::ReadField(o, "error", error));  // optional: empty if missing
  return error;
}

// The provider's key set, fetched anew.
vandrel::Result<nlohmann::json> FetchKeySet(const OIDCClient& client) {
  if (vandrel::Error missing = Published(client, client.Config.JwksUri, "key set address (jwks_uri)")) {
    return {{}, missing};
  }
  vandrel::Result<vandrel::HttpResponse> sent = Send(client.Http, "GET", client.Config.JwksUri, {}, Limited());
  if (sent.err) return {{}, sent.err};
  if (sent.value.statusCode != 200) return {{}, Fail("failed to fetch the key set: " + sent.value.status)};
  nlohmann::json jwks;
  if (vandrel::Error e = api::ParseObject(sent.value.body, jwks)) return {{}, e};
  return {std::move(jwks), {}};
}

}  // namespace

vandrel::Result<OIDCClient> NewOIDCClient(const std::string& id, const std::string& url) {
  OIDCClient client;
  client.ID = id;
  // Without a URL there is nothing to discover: the client gets its ID and no request goes out.
  if (url.empty()) return {std::move(client), {}};
  client.Discovered = url;
  message::Debug("Authenticating against", url);
  vandrel::Result<vandrel::HttpResponse> sent = Send(nullptr, "GET", url + "/.well-known/openid-configuration", {}, Limited());
  if (sent.err) {
    message::Debug(sent.err);
    // The cause goes to the debug output; the returned text tells just a timeout apart from the
    // rest.
    if (sent.err.Is(vandrel::ErrDeadlineExceeded())) return {{}, Fail("Please check your network connection")};
    return {{}, Fail("Failed to get OIDC config")};
  }
  // Whatever the status: a provider that answers its discovery document with an error status
  // still names its addresses.
  nlohmann::json o;
  OIDCConfig& c = client.Config;
  vandrel::Error err = api::ParseObject(sent.value.body, o);
  // Once err is set the remaining reads are skipped, so the first failure, a failed parse
  // included, is the one reported.
  for (const auto& [key, field] : {std::pair{"device_authorization_endpoint", &c.DeviceAuthorizationEndpoint},
                                   std::pair{"token_endpoint", &c.TokenEndpoint}, std::pair{"jwks_uri", &c.JwksUri},
                                   std::pair{"issuer", &c.Issuer}}) {
    if (!err) err = api::ReadField(o, key, *field);
  }
  if (err) {
    message::Debug(err);
    return {{}, Fail("Failed to decode OIDC config")};
  }
  message::Debug("Decoded OIDC config");
  return {std::move(client), {}};
}

vandrel::Result<DeviceFlowResponse> OIDCClient::InitDeviceFlow() const {
  // Both before anything is shown: a login whose tokens could never be fetched is not started.
  for (vandrel::Error missing : {Published(*this, Config.DeviceAuthorizationEndpoint, "device authorization endpoint"),
                                 Published(*this, Config.TokenEndpoint, kTokenEndpoint)}) {
    if (missing) return {{}, missing};
  }
  // The offline_access scope asks for a refresh token, which the stored session later needs for
  // its renewal.
  vandrel::QueryValues form = {{"client_id", {ID}}, {"scope", {"openid profile email offline_access"}}};
  vandrel::Result<vandrel::HttpResponse> sent = Send(Http, "POST", Config.DeviceAuthorizationEndpoint, form, Limited());
  if (sent.err) {
    message::Debug(sent.err);
    return {{}, Fail("Failed to get device flow response")};
  }
  const vandrel::HttpResponse& answer = sent.value;
  // Any 2xx status is taken as success; otherwise the provider's own error text is added when its
  // body holds one.
  if (answer.statusCode < 200 || answer.statusCode >= 300) {
    std::string provider = ProviderError(answer.body);
    return {{}, Fail("Device authorization failed: " + answer.status + (provider.empty() ? "" : ": " + provider))};
  }
  nlohmann::json o;
  DeviceFlowResponse r;
  vandrel::Error err = api::ParseObject(answer.body, o);
  for (const auto& [key, field] : {std::pair{"device_code", &r.DeviceCode}, std::pair{"user_code", &r.UserCode},
                                   std::pair{"verification_uri", &r.VerificationURI},
                                   std::pair{"verification_uri_complete", &r.VerificationURIComplete}}) {
    if (!err) err = api::ReadField(o, key, *field);
  }
  if (!err) err = api::ReadField(o, "expires_in", r.ExpiresIn);
  if (!err) err = api::ReadField(o, "interval", r.Interval);
  if (err) {
    message::Debug(err);
    return {{}, Fail("Failed to decode device flow response")};
  }
  // PollDeviceFlow identifies the login by this code, so an empty one stops the login before the
  // user is shown anything.
  if (r.DeviceCode.empty()) {
    return {{}, Fail("Device authorization failed: " + answer.status + ": the answer holds no device code")};
  }
  return {std::move(r), {}};
}

vandrel::Result<OIDCResult> OIDCClient::PollDeviceFlow(const DeviceFlowResponse& response) const {
  const vandrel::Timestamp start = Clock->Now();
  // A zero or negative interval becomes 5 seconds, which keeps the loop from polling without a
  // pause. Two slow_down answers then raise it to 15.
  std::int64_t interval = response.Interval > 0 ? response.Interval : kDefaultInterval;
  vandrel::QueryValues form = {{"grant_type", {"urn:ietf:params:oauth:grant-type:device_code"}},
                               {"device_code", {response.DeviceCode}},
                               {"client_id", {ID}}};
  OIDCResult result;
  for (;;) {
    // Each round starts empty, so fields of an earlier answer cannot mix with those of the next.
    result = OIDCResult();
    // No deadline of its own: the user may take a while, and the interrupt key ends the wait.
    vandrel::Result<vandrel::HttpResponse> sent = Send(Http, "POST", Config.TokenEndpoint, form, vandrel::Context());
    // A failed request is reported and, until the time is up, tried again after the interval; it
    // does not end the login by itself.
    utils::CheckErr(sent.err, "Failed to get token response");
    if (!sent.err) {
      utils::CheckErr(DecodeResult(sent.value.body, result), "Failed to decode token response");
      if (sent.value.statusCode == 200) break;
      // Codes not named below, such as the standard's authorization_pending, just lead on to the
      // sleep and the next poll.
      std::string code = ProviderErrorCode(sent.value.body);
      if (code == "slow_down") interval += kSlowDownStep;
      if (code == "access_denied" || code == "expired_token") {
        return {OIDCResult(), Fail("The identity provider ended the login: " + ProviderError(sent.value.body))};
      }
    }
    // The check comes after the request, so at least one poll is made. Running out of time is no
    // error here: the last decoded answer is returned, and Authenticator::deviceFlow finds out by
    // verifying its ID token.
    if (utils::Between(start, Clock->Now()) > std::chrono::seconds(response.ExpiresIn)) break;
    // (void): on a context that never ends, the sleep cannot fail.
    (void)Clock->Sleep(vandrel::Context(), std::chrono::seconds(interval));
  }
  return {std::move(result), {}};
}

vandrel::Result<JWTClaims> OIDCClient::VerifyToken(const std::string& idToken) const {
  // The key set is fetched for each call and not kept, so keys the provider has changed are picked
  // up, at the cost of a request.
  vandrel::Result<nlohmann::json> jwks = FetchKeySet(*this);
  vandrel::Error err = jwks.err;
  vandrel::Result<Jwt> parsed;
  if (!err) {
    parsed = ParseJwt(idToken);
    err = parsed.err;
  }
  if (!err) err = VerifyJwt(parsed.value, jwks.value, std::chrono::system_clock::now());
  if (err) {
    utils::CheckErr(err, "Failed to parse jwks token");
    return {{}, err};
  }
  JWTClaims claims = ClaimsFrom(parsed.value.claims);
  // Set last, after signature and times have passed, as ClaimsFrom leaves it false.
  claims.Valid = true;
  return {std::move(claims), {}};
}

vandrel::Result<OIDCResult> OIDCClient::RefreshToken(const std::string& refreshToken) const {
  message::Debug("Refreshing token");
  RefreshGrant grant = ExchangeRefreshToken(refreshToken);
  // Status 0 means that no answer came or that no token endpoint is known. That becomes a fatal
  // error, the type cachedFlow passes on, while a refusal by the provider stays an ordinary error.
  if (grant.status == 0) return {{}, utils::NewFatalError("Failed to get refresh token response", grant.token.err)};
  return grant.token;
}

// The status goes back with the result so that a caller can tell a refusal (say 400) from no
// answer at all (0).
RefreshGrant OIDCClient::ExchangeRefreshToken(const std::string& refreshToken) const {
  if (vandrel::Error missing = Published(*this, Config.TokenEndpoint, kTokenEndpoint)) return {{{}, missing}, 0};
  vandrel::QueryValues form = {{"grant_type", {"refresh_token"}}, {"refresh_token", {refreshToken}}, {"client_id", {ID}}};
  vandrel::Result<vandrel::HttpResponse> sent = Send(Http, "POST", Config.TokenEndpoint, form, Limited());
  if (sent.err) return {{{}, sent.err}, 0};
  int status = sent.value.statusCode;
  if (status != 200) return {{{}, Fail(sent.value.status)}, status};
  OIDCResult result;
  if (vandrel::Error e = DecodeResult(sent.value.body, result)) return {{{}, e}, status};
  return {{std::move(result), {}}, status};
}

vandrel::Result<JWTClaims> ReadClaimsUnverified(const std::string& idToken) {
  vandrel::Result<Jwt> parsed = ParseJwt(idToken);
  if (parsed.err) return {{}, parsed.err};
  // Defaults for claims the token lacks. The loop below overwrites them, even with a value
  // ClaimsFrom cannot use: an "aud" array replaces "audience" and then reads as empty.
  nlohmann::json claims = {{"sub", "subject"}, {"iss", "issuer"}, {"aud", "audience"}, {"email", "email"}};
  for (const auto& [key, value] : parsed.value.claims.items()) claims[key] = value;
  return {ClaimsFrom(claims), {}};
}

}  // namespace auth
