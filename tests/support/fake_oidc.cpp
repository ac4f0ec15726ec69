/*
 * Plays an identity provider: the constructor puts its routes on the platform, and the test steers
 * the answers through setters. In the device flow a code is handed out, polls are told to wait
 * until the test approves it, and Tokens then issues a numbered set; renewal uses the same
 * endpoint and retires the refresh token it was given. Where the test has stored a whole answer,
 * that goes out in place of a built one. The test and the handlers share this state under mu_,
 * which is not recursive, so code that holds it must not call a method that locks.
 */
#include "fake_oidc.hpp"

#include "vandrel/json_writer.hpp"
#include "vandrel/query.hpp"

namespace support {

namespace {

// The first value of a form field; an absent field and an empty one both give "".
std::string FormValue(const RecordedRequest& request, const std::string& key) {
  vandrel::QueryValues form = vandrel::ParseQuery(request.body);
  auto it = form.find(key);
  return it == form.end() || it->second.empty() ? "" : it->second.front();
}

Answer JsonAnswer(int status, const nlohmann::json& body) { return Answer::Json(status, vandrel::WriteJson(body).value); }

Answer ErrorAnswer(const std::string& code) { return JsonAnswer(400, {{"error", code}}); }

long long UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The handlers capture `this`, so the provider must outlive the requests the platform serves on
// these routes.
FakeOidc::FakeOidc(FakePlatform& platform, std::string base)
    : platform_(platform), base_(std::move(base)), key_(TestKey::Rsa()) {
  platform_.Handle("GET", base_ + "/.well-known/openid-configuration", [this](const RecordedRequest&) {
    std::lock_guard<std::mutex> lock(mu_);
    if (discovery_) return *discovery_;
    // Worked out per request, since the platform's port is part of it. Endpoint takes no lock and
    // may be called here.
    std::string at = Endpoint();
    return JsonAnswer(200, {{"issuer", at},
                            {"device_authorization_endpoint", at + "/oidc/device"},
                            {"token_endpoint", at + "/oidc/token"},
                            {"jwks_uri", at + "/oidc/jwks"}});
  });
  platform_.Handle("POST", base_ + "/oidc/device", [this](const RecordedRequest&) {
    std::lock_guard<std::mutex> lock(mu_);
    if (device_) return *device_;
    // Codes are numbered from device-1; none is ever removed, so the size gives a new number each
    // time.
    std::string code = "device-" + std::to_string(deviceCodes_.size() + 1);
    deviceCodes_.push_back(code);
    return JsonAnswer(200, {{"device_code", code},
                            {"user_code", "ABCD-EFGH"},
                            {"verification_uri", Endpoint() + "/activate"},
                            {"verification_uri_complete", Endpoint() + "/activate?user_code=ABCD-EFGH"},
                            {"expires_in", expiresIn_},
                            {"interval", interval_}});
  });
  platform_.Handle("POST", base_ + "/oidc/token", [this](const RecordedRequest& r) { return Token(r); });
  platform_.Handle("GET", base_ + "/oidc/jwks", [this](const RecordedRequest&) {
    std::lock_guard<std::mutex> lock(mu_);
    if (jwks_) return *jwks_;
    // The kid must be the one IdToken signs under, or a verifier would find no key for the token.
    return JsonAnswer(200, {{"keys", {key_.Jwk("k1")}}});
  });
}

std::string FakeOidc::Endpoint() const { return platform_.Address() + base_; }

// Takes no lock, because Tokens calls it with mu_ held. Claims {"name": "X", "email": null}
// replace the name and drop the email.
std::string FakeOidc::IdToken(const nlohmann::json& claims) const {
  long long now = UnixNow();
  nlohmann::json all = {{"sub", "user-1"},     {"name", "Test User"}, {"email", "test@example.org"},
                        {"email_verified", true}, {"iat", now},        {"exp", now + 3600}};
  for (const auto& [key, value] : claims.items()) {
    if (value.is_null()) {
      all.erase(key);
    } else {
      all[key] = value;
    }
  }
  return SignRs256(key_, "k1", all);
}

void FakeOidc::SetDiscoveryAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mu_);
  discovery_ = std::move(answer);
}
void FakeOidc::SetDeviceAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mu_);
  device_ = std::move(answer);
}
void FakeOidc::SetDeviceTiming(int intervalSeconds, int expiresInSeconds) {
  std::lock_guard<std::mutex> lock(mu_);
  interval_ = intervalSeconds;
  expiresIn_ = expiresInSeconds;
}
void FakeOidc::QueuePollErrors(std::vector<std::string> errorCodes) {
  std::lock_guard<std::mutex> lock(mu_);
  // Added at the end, so several calls build one queue; each poll uses up one code.
  pollErrors_.insert(pollErrors_.end(), errorCodes.begin(), errorCodes.end());
}
void FakeOidc::SetIssuedIdToken(std::string token) {
  std::lock_guard<std::mutex> lock(mu_);
  issuedIdToken_ = std::move(token);
}
void FakeOidc::SetClaims(nlohmann::json claims) {
  std::lock_guard<std::mutex> lock(mu_);
  claims_ = std::move(claims);
}
void FakeOidc::SetRefreshAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mu_);
  refresh_ = std::move(answer);
}
void FakeOidc::SetRefreshOmits(std::vector<std::string> fields) {
  std::lock_guard<std::mutex> lock(mu_);
  refreshOmits_ = std::move(fields);
}
void FakeOidc::SetJwksAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mu_);
  jwks_ = std::move(answer);
}
void FakeOidc::AcceptRefreshToken(const std::string& token) {
  std::lock_guard<std::mutex> lock(mu_);
  refreshTokens_.insert(token);
}

void FakeOidc::RevokeOnReuse() {
  std::lock_guard<std::mutex> lock(mu_);
  revokeOnReuse_ = true;
}
void FakeOidc::SetRefreshDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(mu_);
  refreshDelay_ = delay;
}

void FakeOidc::Approve() {
  std::lock_guard<std::mutex> lock(mu_);
  // Takes in only the codes handed out so far; a later one stays pending until the next call.
  approved_.insert(deviceCodes_.begin(), deviceCodes_.end());
}

void FakeOidc::ApproveAtOnce() {
  std::lock_guard<std::mutex> lock(mu_);
  approveAll_ = true;
}

bool FakeOidc::WaitForPolls(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  // Counts polls from before the call too; false means the timeout passed first.
  return polled_.wait_for(lock, timeout, [&] { return pollTimes_.size() >= count; });
}

std::vector<std::chrono::steady_clock::time_point> FakeOidc::PollTimes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return pollTimes_;
}

std::string FakeOidc::LastAccessToken() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lastAccess_;
}
std::string FakeOidc::LastRefreshToken() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lastRefresh_;
}
std::string FakeOidc::LastIdToken() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lastId_;
}

Answer FakeOidc::Token(const RecordedRequest& request) {
  std::string grant = FormValue(request, "grant_type");
  // Held to the end, so of two renewals with the same token only one can succeed: the other finds
  // it spent.
  std::lock_guard<std::mutex> lock(mu_);
  if (grant == "refresh_token") {
    if (refresh_) return *refresh_;
    std::string token = FormValue(request, "refresh_token");
    if (!refreshTokens_.count(token)) {
      // Once refresh-1 has been renewed to refresh-2, presenting refresh-1 again also ends
      // refresh-2. A token never seen before is refused without touching the others.
      if (revokeOnReuse_ && spent_.count(token)) refreshTokens_.clear();
      return ErrorAnswer("invalid_grant");
    }
    refreshTokens_.erase(token);  // rotated: each refresh token serves once
    spent_.insert(token);
    Answer answer = Tokens(true);
    // The wait travels with the answer; sleeping here would hold mu_ and block the other routes.
    answer.delay = refreshDelay_;
    return answer;
  }
  if (grant != "urn:ietf:params:oauth:grant-type:device_code") return ErrorAnswer("unsupported_grant_type");
  // Recorded before the answer is chosen, so pending and failed polls count for WaitForPolls as
  // well.
  pollTimes_.push_back(std::chrono::steady_clock::now());
  polled_.notify_all();
  // Queued errors come before approval: with one "slow_down" queued and the code approved, the
  // first poll gets the error and the second the tokens.
  if (!pollErrors_.empty()) {
    std::string code = pollErrors_.front();
    pollErrors_.pop_front();
    return ErrorAnswer(code);
  }
  if (!approveAll_ && !approved_.count(FormValue(request, "device_code"))) return ErrorAnswer("authorization_pending");
  return Tokens(false);
}

// The caller holds mu_. The first set is access-1 and refresh-1, and the number rises with device
// grants and renewals alike.
Answer FakeOidc::Tokens(bool renewal) {
  ++issued_;
  lastAccess_ = "access-" + std::to_string(issued_);
  lastRefresh_ = "refresh-" + std::to_string(issued_);
  // A token set by the test goes out unchanged; otherwise one is signed now, with a fresh iat and
  // exp.
  lastId_ = issuedIdToken_ ? *issuedIdToken_ : IdToken(claims_);
  refreshTokens_.insert(lastRefresh_);
  nlohmann::json body = {{"access_token", lastAccess_},
                         {"token_type", "Bearer"},
                         {"expires_in", 3600},
                         {"refresh_token", lastRefresh_},
                         {"id_token", lastId_}};
  if (renewal) {
    // Only the answer loses the field; the stored latest tokens keep their values.
    for (const std::string& field : refreshOmits_) body.erase(field);
  }
  return JsonAnswer(200, body);
}

}  // namespace support
