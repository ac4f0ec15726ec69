// The stored session: verified as it is, renewed when it no longer verifies, and what reaches
// the configuration file.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <gmock/gmock.h>

#include "auth/authenticator.hpp"
#include "auth/errors.hpp"
#include "auth/renewal.hpp"
#include "utils/check.hpp"
#include "utils/exit.hpp"
#include "utils/settings/file_lock.hpp"
#include "support/capture_output.hpp"
#include "support/fake_oidc.hpp"
#include "message/output.hpp"
#include "support/temp_dir.hpp"
#include "utils/settings/config_file.hpp"
#include "vandrel/json_reader.hpp"

namespace {

using support::Answer;

// Runs the authenticator on a session stored in a real configuration file, with a fake identity
// provider behind it. Each test writes a file and loads it through Store, sets how the provider
// answers, calls Authenticate, and then compares three places: the file on disk, the values in the
// loaded store, and the requests the provider saw. The file and the store are checked separately
// because they may differ, as when renewed tokens cannot be written.
class CachedFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform.Start();
  }
  // A configuration file with this session, loaded into `store`.
  void Store(const std::string& idToken, const std::string& refreshToken) {
    nlohmann::json file = {{"active_config", "default"},
                           {"oidc_id", "vandrel-cli"},
                           {"configs", {{"default", {{"endpoint", oidc.Endpoint()}}}}},
                           {"token",
                            {{"id_token", idToken},
                             {"refresh_token", refreshToken},
                             {"access_token", "old-access"},
                             {"token_type", "Bearer"},
                             {"expires_in", 300}}}};
    support::WriteText(path, file.dump(2));
    // Replacing the whole store keeps tokens of an earlier round from leaking into the next one in
    // tests that call Store in a loop.
    store.emplace([](const std::string&) { return std::string(); });
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on but
    // is marked as failed.
    ASSERT_FALSE(store->Load(path).err);
  }
  // Parses the file anew on each call, so it shows what was written and not what the store holds
  // in memory.
  nlohmann::json File() { return vandrel::ParseJson(support::ReadText(path)).value; }
  int Count(const std::string& path) {
    int n = 0;
    for (const auto& r : platform.Requests()) n += r.path == path;
    return n;
  }
  // An ID token that ran out 60 s ago by the real clock, far enough back not to hang on the second
  // in which the test runs.
  std::string Expired() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return oidc.IdToken({{"exp", std::chrono::duration_cast<std::chrono::seconds>(now).count() - 60}});
  }

  support::FakePlatform platform;
  // Holds on to the platform, so it is declared after it and destroyed before it.
  support::FakeOidc oidc{platform};
  support::TempDir dir;
  std::string path = dir / "config.json";
  std::optional<utils::ConfigStore> store;  // fresh for every stored session
};

TEST_F(CachedFlow, ValidSessionWritesNothing) {
  Store(oidc.IdToken(), "r0");
  std::string before = support::ReadText(path);
  // The time stamp catches a rewrite with the same bytes, which comparing the text alone would
  // miss.
  auto mtime = std::filesystem::last_write_time(path);
  EXPECT_FALSE(auth::Authenticator(oidc.Endpoint(), *store).Authenticate());
  EXPECT_EQ(support::ReadText(path), before);
  EXPECT_EQ(std::filesystem::last_write_time(path), mtime);
  EXPECT_EQ(Count("/v1/.well-known/openid-configuration"), 1);
  EXPECT_EQ(Count("/v1/oidc/jwks"), 1);
  // A valid session costs one discovery and one key request, but no token exchange.
  EXPECT_EQ(Count("/v1/oidc/token"), 0);
}

TEST_F(CachedFlow, ExpiredSessionIsRenewedAndWritten) {
  Store(Expired(), "r0");
  oidc.AcceptRefreshToken("r0");
  EXPECT_FALSE(auth::Authenticator(oidc.Endpoint(), *store).Authenticate());
  nlohmann::json token = File()["token"];
  EXPECT_EQ(token["id_token"], oidc.LastIdToken());
  EXPECT_EQ(token["access_token"], oidc.LastAccessToken());
  EXPECT_EQ(token["refresh_token"], oidc.LastRefreshToken());
  EXPECT_EQ(token["token_type"], "Bearer");
  EXPECT_EQ(token["expires_in"], 300);
  EXPECT_EQ(store->GetString("token.access_token"), oidc.LastAccessToken());
  // One key request more than for a valid session: the renewed ID token is verified too, after the
  // stored one has failed.
  EXPECT_EQ(Count("/v1/oidc/jwks"), 2);
}

// A token missing from the renewal's answer falls back to its stored value. Without a new refresh
// token the session works, as "r0" simply stays; without a new ID token the expired one stays,
// fails verification again, and the call ends with an invalid session.
TEST_F(CachedFlow, TokensTheRenewalLeavesOutKeepTheirStoredValues) {
  struct Case {
    std::vector<std::string> omitted;
    bool ok;
  } cases[] = {{{"refresh_token"}, true}, {{"id_token"}, false}, {{"refresh_token", "id_token"}, false}};
  for (const Case& c : cases) {
    std::string expired = Expired();
    Store(expired, "r0");
    oidc.AcceptRefreshToken("r0");
    oidc.SetRefreshOmits(c.omitted);
    vandrel::Error err = auth::Authenticator(oidc.Endpoint(), *store).Authenticate();
    EXPECT_EQ(!err, c.ok) << err.Message();
    if (!c.ok) {
      EXPECT_TRUE(err.As<auth::InvalidSessionError>());
    }
    // The file is checked in the failing cases as well: the new access token is stored even when
    // the session turns out invalid.
    nlohmann::json token = File()["token"];
    EXPECT_EQ(token["access_token"], oidc.LastAccessToken());
    bool keptRefresh = std::count(c.omitted.begin(), c.omitted.end(), "refresh_token") > 0;
    bool keptId = std::count(c.omitted.begin(), c.omitted.end(), "id_token") > 0;
    EXPECT_EQ(token["refresh_token"], keptRefresh ? "r0" : oidc.LastRefreshToken());
    EXPECT_EQ(token["id_token"], keptId ? expired : oidc.LastIdToken());
  }
}

// A refusal by the provider is reported as an expired session, and the file must stay byte for
// byte as it was, "r0" included.
TEST_F(CachedFlow, RefusedRenewalStoresNothing) {
  Store(Expired(), "r0");
  oidc.SetRefreshAnswer(Answer::Json(400, R"({"error":"invalid_grant"})"));
  std::string before = support::ReadText(path);
  vandrel::Error err = auth::Authenticator(oidc.Endpoint(), *store).Authenticate();
  ASSERT_TRUE(err.As<auth::InvalidSessionError>());
  EXPECT_EQ(err.Message(), "Your session has expired. Please login again.");
  EXPECT_EQ(support::ReadText(path), before);
}

TEST_F(CachedFlow, NoSessionAndBadEndpoints) {
  // Both an empty ID token and the word "nil" count as not logged in, even though a refresh token
  // is stored; no keys are fetched for them.
  for (const char* stored : {"", "nil"}) {
    Store(stored, "r0");
    vandrel::Error err = auth::Authenticator(oidc.Endpoint(), *store).Authenticate();
    ASSERT_TRUE(err.As<auth::NoPermissionError>()) << stored;
    EXPECT_EQ(err.Message(), "You are not logged in. Please login first.");
  }
  EXPECT_EQ(Count("/v1/oidc/jwks"), 0);

  // The count is taken before the bad endpoints are tried, so the check below the loop proves that
  // they are turned down before anything is sent.
  size_t seen = platform.Requests().size();
  for (const char* endpoint : {"", "/v1", "://x"}) {
    vandrel::Error err = auth::Authenticator(endpoint, *store).Authenticate();
    ASSERT_TRUE(err.As<auth::InvalidEndpointError>()) << endpoint;
    EXPECT_EQ(err.Message(), "Invalid endpoint format");
  }
  EXPECT_EQ(platform.Requests().size(), seen);

  // The stored ID token is still "nil" here, yet the error is about the endpoint: discovery comes
  // before the look at the session.
  oidc.SetDiscoveryAnswer(Answer::Json(200, "nope"));
  vandrel::Error err = auth::Authenticator(oidc.Endpoint(), *store).Authenticate();
  ASSERT_TRUE(err.As<auth::InvalidEndpointError>());
  EXPECT_EQ(err.Message(), "Failed to decode OIDC config");
}

TEST_F(CachedFlow, RenewedTokensThatCannotBeWrittenAreUsedWithAWarning) {
  Store(Expired(), "r0");
  // Made before the handler is set, so that the handler only has to put it into its answer.
  std::string renewedId = oidc.IdToken();
  // The file turns unreadable while the provider answers: it must not be replaced.
  platform.Handle("POST", "/v1/oidc/token", [&](const support::RecordedRequest&) {
    // The store was loaded from a good file, so the damage shows only when the renewed tokens are
    // about to be written.
    support::WriteText(path, "{");
    return Answer::Json(200, R"({"access_token":"a1","refresh_token":"r1","id_token":")" + renewedId + R"("})");
  });
  message::SetColor(false);
  testing_support::CapturedOutput output;
  vandrel::Error err = auth::Authenticator(oidc.Endpoint(), *store).Authenticate();
  EXPECT_FALSE(err) << err.Message();
  // The new token lives in memory for this command, while the file keeps its broken content.
  EXPECT_EQ(store->GetString("token.access_token"), "a1");
  EXPECT_EQ(support::ReadText(path), "{");
  EXPECT_EQ(output.Out(), "");
  std::string warning = output.Err();
  EXPECT_THAT(warning, testing::StartsWith(" WARNING  Failed to write config: refusing to overwrite the unreadable"));
  EXPECT_THAT(warning, testing::EndsWith("; the next one may ask you to log in again)\n"));
  // The warning must stay on one line: its only line break is the one at the end.
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
}

TEST_F(CachedFlow, ARenewalThatCannotBeSentStopsTheCommand) {
  Store(Expired(), "r0");
  // Only the token endpoint moves, to a port where no server is expected; the key address stays
  // real, so the stored token can still be checked and the renewal is the first step to fail.
  oidc.SetDiscoveryAnswer(Answer::Json(200, R"({"token_endpoint":"http://127.0.0.1:1/token","jwks_uri":")" +
                                                oidc.Endpoint() + R"(/oidc/jwks"})"));
  std::string before = support::ReadText(path);
  vandrel::Error err = auth::Authenticator(oidc.Endpoint(), *store).Authenticate();
  // A request that cannot be sent is a fatal error and not an expired session: the stored refresh
  // token may still be good, so the user is not told to log in again.
  const auto* fatal = err.As<utils::FatalError>();
  ASSERT_TRUE(fatal) << err.Message();
  EXPECT_EQ(fatal->Context(), "Failed to get refresh token response");
  EXPECT_THAT(err.Message(), testing::HasSubstr("Post \"http://127.0.0.1:1/token\": "));
  EXPECT_EQ(support::ReadText(path), before);
}

TEST_F(CachedFlow, ASessionAnotherProcessRenewedIsAdoptedWithoutAnExchange) {
  Store(Expired(), "r0");
  // The old refresh token would be accepted, so a needless exchange would succeed and show up in
  // the request count below.
  oidc.AcceptRefreshToken("r0");
  std::string renewedId = oidc.IdToken();
  // The other process holds the renewal lock while it renews; this one must wait, then adopt.
  utils::FileLockResult held = utils::LockFile(utils::ConfigLockPath(store->Path()), std::chrono::seconds(1));
  ASSERT_FALSE(held.err) << held.err.Message();
  // Starts as an error, so the test cannot pass unless the thread has really assigned its result.
  vandrel::Error err = vandrel::NewError("not run");
  std::thread other([&] { err = auth::Authenticator(oidc.Endpoint(), *store).Authenticate(); });
  // Gives the thread time to find the session expired and to reach the lock while it is still
  // held.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  nlohmann::json file = File();
  file["token"]["id_token"] = renewedId;
  file["token"]["refresh_token"] = "r1";
  file["token"]["access_token"] = "a1";
  support::WriteText(path, file.dump(2));
  // Assigning an empty lock releases the held one. It must come after the file is written, or the
  // thread could read the old session, and before the join, or the thread would still be waiting
  // for the lock.
  held.lock = utils::FileLock();
  other.join();
  EXPECT_FALSE(err) << err.Message();
  EXPECT_EQ(Count("/v1/oidc/token"), 0);
  EXPECT_EQ(store->GetString("token.access_token"), "a1");
  EXPECT_EQ(store->GetString("token.refresh_token"), "r1");
}

TEST_F(CachedFlow, ClaimsOfflineReadsTheStoredTokenWithoutARequest) {
  Store(Expired(), "r0");
  // An empty endpoint and an expired token are both fine here, because the claims are read without
  // being verified.
  vandrel::Result<auth::JWTClaims> claims = auth::Authenticator("", *store).ClaimsOffline();
  EXPECT_FALSE(claims.err);
  EXPECT_EQ(claims.value.Name, "Test User");
  EXPECT_TRUE(platform.Requests().empty());
}

}  // namespace
