#pragma once
// The identity provider of the fake platform, served under the platform endpoint's path:
// discovery, device authorization, the token endpoint (device-code polling and renewal) and the
// key set. ID tokens are RS256 under kid "k1" with a key made when the provider is.
//
// A device code stays pending ("authorization_pending") until the test calls Approve() (or, for
// trying the program by hand, ApproveAtOnce()); scripted
// error codes are answered first. Renewal accepts any refresh token the provider issued or was
// told to accept, and rotates it.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_jwt.hpp"
#include "fake_platform.hpp"

namespace support {

class FakeOidc {
 public:
  // Routes the provider's paths on `platform` below `base`, the endpoint's path ("/v1").
  explicit FakeOidc(FakePlatform& platform, std::string base = "/v1");

  // The platform endpoint the program is given: the discovery document lies below it.
  std::string Endpoint() const;
  const TestKey& Key() const { return key_; }
  // A token of this provider: default claims (sub, name "Test User", email, iat, exp in an hour)
  // with `claims` laid over them (a null value removes a claim).
  std::string IdToken(const nlohmann::json& claims = nlohmann::json::object()) const;

  // Scripting; each holds until changed.
  void SetDiscoveryAnswer(Answer answer);
  void SetDeviceAnswer(Answer answer);
  void SetDeviceTiming(int intervalSeconds, int expiresInSeconds);
  void QueuePollErrors(std::vector<std::string> errorCodes);  // answered (400) before anything else
  void SetIssuedIdToken(std::string token);                    // the "id_token" of later token answers
  void SetClaims(nlohmann::json claims);  // laid over the default claims of the ID tokens issued later
  void SetRefreshAnswer(Answer answer);                        // replaces renewal entirely
  void SetRefreshOmits(std::vector<std::string> fields);       // fields left out of renewal answers
  void SetJwksAnswer(Answer answer);
  void AcceptRefreshToken(const std::string& token);
  // As common providers do: a spent refresh token presented again revokes every refresh token.
  void RevokeOnReuse();
  // Waited before each renewal answer (not before a scripted one).
  void SetRefreshDelay(std::chrono::milliseconds delay);

  // Every device code handed out so far gets its tokens at its next poll.
  void Approve();
  // Every device code, also those handed out later, gets its tokens at its first poll.
  void ApproveAtOnce();
  // Waits (bounded) until the token endpoint has seen `count` device-code polls.
  bool WaitForPolls(size_t count, std::chrono::milliseconds timeout);
  std::vector<std::chrono::steady_clock::time_point> PollTimes() const;

  // The tokens of the latest token answer.
  std::string LastAccessToken() const;
  std::string LastRefreshToken() const;
  std::string LastIdToken() const;

 private:
  Answer Token(const RecordedRequest& request);
  Answer Tokens(bool renewal);  // under mu_

  FakePlatform& platform_;
  std::string base_;
  TestKey key_;
  mutable std::mutex mu_;
  std::condition_variable polled_;
  std::optional<Answer> discovery_, device_, refresh_, jwks_;
  int interval_ = 1, expiresIn_ = 60;
  std::deque<std::string> pollErrors_;
  std::optional<std::string> issuedIdToken_;
  nlohmann::json claims_ = nlohmann::json::object();
  std::vector<std::string> refreshOmits_;
  std::set<std::string> refreshTokens_;
  std::set<std::string> spent_;
  bool revokeOnReuse_ = false;
  std::chrono::milliseconds refreshDelay_{0};
  std::vector<std::string> deviceCodes_;
  std::set<std::string> approved_;
  bool approveAll_ = false;
  std::vector<std::chrono::steady_clock::time_point> pollTimes_;
  int issued_ = 0;
  std::string lastAccess_, lastRefresh_, lastId_;
};

}  // namespace support
