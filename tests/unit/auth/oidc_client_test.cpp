// Discovery, device authorization, token polling and renewal against the fake provider.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_oidc.hpp"
#include "utils/formats/time.hpp"
#include "auth/oidc_client.hpp"
#include "vandrel/query.hpp"

namespace {

using support::Answer;
using support::FakeOidc;
using support::FakePlatform;
using namespace std::chrono_literals;

// Time that moves a millisecond per reading, as a request takes a while, and by every wait of
// the poll loop, which it records.
struct FakeClock : utils::Clock {
  // Returns the time before the step: the first reading gives the start value, the second one
  // millisecond more.
  vandrel::Timestamp Now() const override {
    vandrel::Timestamp at = now;
    now = utils::AddNanoseconds(now, std::chrono::nanoseconds(1ms).count());
    return at;
  }
  // Returns at once without really waiting and never fails. The record is cut to whole seconds,
  // while the clock moves by the full duration.
  vandrel::Error Sleep(const vandrel::Context&, std::chrono::nanoseconds d) const override {
    waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(d));
    now = utils::AddNanoseconds(now, d.count());
    return {};
  }
  // Both fields are mutable because the clock's methods are const.
  mutable vandrel::Timestamp now = vandrel::Timestamp::FromUnix(1767312000);
  mutable std::vector<std::chrono::seconds> waits;
};

class OidcClient : public ::testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  // Each call sends a discovery request of its own. The client shares the fixture's clock, so a
  // test can read the waits after polling.
  auth::OIDCClient Client() {
    vandrel::Result<auth::OIDCClient> made = auth::NewOIDCClient("vandrel-cli", oidc.Endpoint());
    EXPECT_FALSE(made.err) << made.err.Message();
    made.value.Clock = clock;
    return made.value;
  }
  // The requests to one path in the order the platform lists them, as copies that later requests
  // do not change.
  std::vector<support::RecordedRequest> On(const std::string& path) {
    std::vector<support::RecordedRequest> out;
    for (auto& r : platform.Requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

  FakePlatform platform;
  FakeOidc oidc{platform};
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

TEST_F(OidcClient, DiscoveryRequestAndAnyStatus) {
  auth::OIDCClient client = Client();
  EXPECT_EQ(client.Config.TokenEndpoint, oidc.Endpoint() + "/oidc/token");
  EXPECT_EQ(client.Config.Issuer, oidc.Endpoint());
  auto sent = On("/v1/.well-known/openid-configuration");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Header("User-Agent"), "Vandrel-CLI/test-version");
  EXPECT_TRUE(sent[0].HeaderValues("Authorization").empty());

  // The status of the discovery answer is not looked at: a 500 with a readable document is
  // accepted, and the unknown key is ignored.
  oidc.SetDiscoveryAnswer(Answer::Json(500, R"({"token_endpoint":"http://t","extra":1})"));
  vandrel::Result<auth::OIDCClient> made = auth::NewOIDCClient("id", oidc.Endpoint());
  EXPECT_FALSE(made.err);
  EXPECT_EQ(made.value.Config.TokenEndpoint, "http://t");
  EXPECT_EQ(made.value.ID, "id");
}

TEST_F(OidcClient, DiscoveryFailures) {
  oidc.SetDiscoveryAnswer(Answer::Json(200, "<html>"));
  EXPECT_EQ(auth::NewOIDCClient("id", oidc.Endpoint()).err.Message(), "Failed to decode OIDC config");
  // The address is read while the server still runs; once it has stopped, a request there cannot
  // connect.
  std::string closed = platform.Address();
  platform.Stop();
  EXPECT_EQ(auth::NewOIDCClient("id", closed).err.Message(), "Failed to get OIDC config");
  // An empty endpoint is no error: the client gets its ID and an empty configuration, with no
  // server left to ask.
  vandrel::Result<auth::OIDCClient> none = auth::NewOIDCClient("id", "");
  EXPECT_FALSE(none.err);
  EXPECT_EQ(none.value.ID, "id");
  EXPECT_EQ(none.value.Config.TokenEndpoint, "");
}

TEST_F(OidcClient, DeviceAuthorizationForm) {
  vandrel::Result<auth::DeviceFlowResponse> r = Client().InitDeviceFlow();
  ASSERT_FALSE(r.err) << r.err.Message();
  EXPECT_EQ(r.value.DeviceCode, "device-1");
  EXPECT_EQ(r.value.UserCode, "ABCD-EFGH");
  EXPECT_EQ(r.value.Interval, 1);
  auto sent = On("/v1/oidc/device");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  // The body is compared as decoded fields, so the escaping of the spaces in the scope does not
  // matter. The offline_access scope is what asks for a refresh token.
  EXPECT_EQ(vandrel::ParseQuery(sent[0].body),
            (vandrel::QueryValues{{"client_id", {"vandrel-cli"}}, {"scope", {"openid profile email offline_access"}}}));
}

// The message is built from what the answer offers: the status, then the error code, then the
// description in brackets. A body that is no JSON leaves just the status after a 500, but is a
// decoding error after a 200, and a 200 without a device code is refused as well.
TEST_F(OidcClient, RefusedDeviceAuthorizationEndsAtOnce) {
  struct Case {
    Answer answer;
    std::string error;
  } cases[] = {
      {Answer::Json(401, R"({"error":"invalid_client"})"), "Device authorization failed: 401 Unauthorized: invalid_client"},
      {Answer::Json(400, R"({"error":"invalid_scope","error_description":"no offline"})"),
       "Device authorization failed: 400 Bad Request: invalid_scope (no offline)"},
      {Answer::Json(500, "oops"), "Device authorization failed: 500 Internal Server Error"},
      {Answer::Json(200, R"({"user_code":"X"})"), "Device authorization failed: 200 OK: the answer holds no device code"},
      {Answer::Json(200, "not json"), "Failed to decode device flow response"},
  };
  // One client serves all cases, since only the device answer changes between them.
  auth::OIDCClient client = Client();
  for (const Case& c : cases) {
    oidc.SetDeviceAnswer(c.answer);
    EXPECT_EQ(client.InitDeviceFlow().err.Message(), c.error);
  }
  EXPECT_TRUE(On("/v1/oidc/token").empty());
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the caller gets whatever the result holds.
auth::DeviceFlowResponse Started(auth::OIDCClient& client) {
  vandrel::Result<auth::DeviceFlowResponse> r = client.InitDeviceFlow();
  EXPECT_FALSE(r.err);
  return r.value;
}

// The first poll goes out without a wait, and each answer that lets polling go on is followed by
// one wait. A slow_down adds 5 s for good: from an interval of 2 the waits are 7, then 7 again for
// the pending answer, then 12 after the second slow_down.
TEST_F(OidcClient, PollingPaceAndEnd) {
  struct Case {
    const char* name;
    int interval;
    std::vector<std::string> errors;
    bool approve;
    std::vector<std::chrono::seconds> waits;
    std::string error;  // empty: tokens or an empty result
  } cases[] = {
      {"pending twice, then tokens", 1, {"authorization_pending", "authorization_pending"}, true, {1s, 1s}, ""},
      {"no interval polls every 5 s", 0, {"authorization_pending"}, true, {5s}, ""},
      {"slow_down widens this and every later wait", 2, {"slow_down", "authorization_pending", "slow_down"}, true,
       {7s, 7s, 12s}, ""},
      {"an unknown answer keeps the pace", 1, {"temporarily_unavailable"}, true, {1s}, ""},
      {"access_denied ends at once", 1, {"authorization_pending", "access_denied"}, false, {1s},
       "The identity provider ended the login: access_denied"},
      {"expired_token ends at once", 1, {"expired_token"}, false, {}, "The identity provider ended the login: expired_token"},
  };
  for (const Case& c : cases) {
    // Each case has its own platform, provider and clock, so queued errors and recorded waits
    // cannot carry over into the next.
    FakePlatform p;
    p.Start();
    FakeOidc provider(p);
    // A lifetime of 600 s is far longer than the waits of any case, the longest being 26 s in all,
    // so the code never expires here.
    provider.SetDeviceTiming(c.interval, 600);
    provider.QueuePollErrors(c.errors);
    auto fake = std::make_shared<FakeClock>();
    auth::OIDCClient client = auth::NewOIDCClient("vandrel-cli", provider.Endpoint()).value;
    client.Clock = fake;
    auth::DeviceFlowResponse started = Started(client);
    // Approval before the first poll does not skip the queued errors: the provider gives those
    // first and the tokens after them.
    if (c.approve) provider.Approve();
    vandrel::Result<auth::OIDCResult> r = client.PollDeviceFlow(started);
    EXPECT_EQ(fake->waits, c.waits) << c.name;
    EXPECT_EQ(r.err.Message(), c.error) << c.name;
    if (c.approve) {
      EXPECT_EQ(r.value.AccessToken, provider.LastAccessToken()) << c.name;
      EXPECT_EQ(r.value.TokenType, "Bearer") << c.name;
      EXPECT_EQ(r.value.ExpiresIn, 3600) << c.name;
    } else {
      EXPECT_EQ(r.value.IdToken, "") << c.name;
    }
  }
}

// With a lifetime of 3 s and an interval of 1 s, polls go out at about 0, 1, 2 and 3 s, which
// makes four polls with three waits between them. Running out of time is not an error: the caller
// has to tell it from a login by the empty ID token.
TEST_F(OidcClient, PollingStopsWhenTheCodeExpires) {
  oidc.SetDeviceTiming(1, 3);
  auth::OIDCClient client = Client();
  vandrel::Result<auth::OIDCResult> r = client.PollDeviceFlow(Started(client));
  EXPECT_FALSE(r.err);
  EXPECT_EQ(r.value.IdToken, "");
  EXPECT_EQ(clock->waits, (std::vector<std::chrono::seconds>{1s, 1s, 1s}));
  auto polls = On("/v1/oidc/token");
  ASSERT_EQ(polls.size(), 4u);
  EXPECT_EQ(vandrel::ParseQuery(polls[0].body),
            (vandrel::QueryValues{{"client_id", {"vandrel-cli"}},
                                  {"device_code", {"device-1"}},
                                  {"grant_type", {"urn:ietf:params:oauth:grant-type:device_code"}}}));

  // A code without a lifetime gets one poll.
  oidc.SetDeviceTiming(1, 0);
  // The fixture's clock still holds the three waits of the first run.
  clock->waits.clear();
  // (void): only the waits are in question here.
  (void)client.PollDeviceFlow(Started(client));
  EXPECT_TRUE(clock->waits.empty());
}

TEST_F(OidcClient, RefreshFormAndFailures) {
  oidc.AcceptRefreshToken("r0");
  auth::OIDCClient client = Client();
  vandrel::Result<auth::OIDCResult> r = client.RefreshToken("r0");
  ASSERT_FALSE(r.err) << r.err.Message();
  EXPECT_EQ(r.value.RefreshToken, oidc.LastRefreshToken());
  auto sent = On("/v1/oidc/token");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(vandrel::ParseQuery(sent[0].body),
            (vandrel::QueryValues{{"client_id", {"vandrel-cli"}}, {"grant_type", {"refresh_token"}}, {"refresh_token", {"r0"}}}));

  // The first renewal used up "r0", so the same token is now refused, and the message is the bare
  // status without the provider's error code.
  EXPECT_EQ(client.RefreshToken("r0").err.Message(), "400 Bad Request");  // spent
  oidc.SetRefreshAnswer(Answer::Json(200, "{"));
  vandrel::Result<auth::OIDCResult> bad = client.RefreshToken("x");
  EXPECT_TRUE(bad.err);
  // A broken body after a 200 must give an error and leave no half-read tokens in the result.
  EXPECT_EQ(bad.value.AccessToken, "");
}

}  // namespace
