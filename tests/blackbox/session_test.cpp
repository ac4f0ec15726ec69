// A stored login carried into a platform command: the token sent, its renewal before the
// request, a refused renewal falling back to the device login, renewals made at once by several
// processes, and the access key that needs no identity provider at all.

#include <algorithm>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mcp/runtime.hpp"
#include "support/fake_oidc.hpp"
#include "support/platform_data.hpp"
#include "support/vandrel_runner.hpp"
#include "vandrel/json_reader.hpp"

namespace {

using support::Answer;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kStagesPath = "/v1/pipeline/projects/p/stages";

class Session : public testing::Test {
 protected:
  void SetUp() override {
    platform.Start();
    data.Stages("p", nlohmann::json::array({{{"name", "qa"}, {"type", "qa"}, {"status", "running"}}}));
  }
  void TearDown() override { platform.Stop(); }

  // Logged in with refresh token "r0" and access token "a0"; `idToken` says whether the session
  // still holds.
  void StoreSession(const std::string& idToken) {
    oidc.AcceptRefreshToken("r0");
    program.WriteConfig({{"active_config", "default"},
                         {"configs", {{"default", {{"endpoint", oidc.Endpoint()}}}}},
                         {"token",
                          {{"id_token", idToken},
                           {"refresh_token", "r0"},
                           {"access_token", "a0"},
                           {"token_type", "Bearer"}}}});
  }
  std::string ExpiredIdToken() const { return oidc.IdToken({{"exp", std::time(nullptr) - 3600}}); }
  std::string ConfigText() const { return program.ConfigText(); }
  nlohmann::json Token() const { return vandrel::ParseJson(ConfigText()).value["token"]; }

  support::RunResult Run(std::vector<std::string> args) { return program.Run(std::move(args)); }
  // The paths asked for, in order.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& r : platform.Requests()) out.push_back(r.path);
    return out;
  }
  std::vector<support::RecordedRequest> On(const std::string& path) const {
    std::vector<support::RecordedRequest> out;
    for (const auto& r : platform.Requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

  support::FakePlatform platform;
  support::FakeOidc oidc{platform};
  support::PlatformData data{platform};
  support::TempDir home;
  support::Vandrel program{home};
};

TEST_F(Session, AValidSessionIsSentAsItIsStored) {
  StoreSession(oidc.IdToken());
  std::string before = ConfigText();
  auto result = Run({"list", "stage", "-p", "p"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("qa"));
  auto stages = On(kStagesPath);
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_EQ(stages[0].HeaderValues("Authorization"), std::vector<std::string>{"Bearer a0"});
  EXPECT_TRUE(On("/v1/oidc/token").empty());
  EXPECT_EQ(ConfigText(), before);
}

TEST_F(Session, AnExpiredSessionIsRenewedBeforeTheRequest) {
  struct Case {
    const char* name;
    std::vector<std::string> omitted;
    bool refreshTokenKept;
  } cases[] = {
      {"full answer", {}, false},
      {"answer without a refresh token", {"refresh_token"}, true},
  };
  for (const Case& c : cases) {
    oidc.SetRefreshOmits(c.omitted);
    StoreSession(ExpiredIdToken());
    std::size_t before = platform.Requests().size();
    auto result = Run({"list", "stage", "-p", "p"});
    EXPECT_EQ(result.exitCode, 0) << c.name << result.out << result.err;

    std::vector<std::string> paths = Paths();
    paths.erase(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(before));
    auto renewal = std::find(paths.begin(), paths.end(), "/v1/oidc/token");
    auto request = std::find(paths.begin(), paths.end(), kStagesPath);
    ASSERT_NE(renewal, paths.end()) << c.name;
    ASSERT_NE(request, paths.end()) << c.name;
    EXPECT_LT(renewal, request) << c.name;
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/v1/oidc/token"), 1) << c.name;
    EXPECT_THAT(On("/v1/oidc/token").back().body, HasSubstr("refresh_token=r0")) << c.name;
    EXPECT_EQ(On(kStagesPath).back().HeaderValues("Authorization"),
              std::vector<std::string>{"Bearer " + oidc.LastAccessToken()})
        << c.name;

    nlohmann::json token = Token();
    EXPECT_EQ(token["access_token"], oidc.LastAccessToken()) << c.name;
    EXPECT_EQ(token["id_token"], oidc.LastIdToken()) << c.name;
    EXPECT_EQ(token["refresh_token"], c.refreshTokenKept ? "r0" : oidc.LastRefreshToken()) << c.name;
  }
}

TEST_F(Session, ARenewalUnderAnEnvironmentOverrideStoresOnlyTheTokens) {
  StoreSession(ExpiredIdToken());
  nlohmann::json stored = vandrel::ParseJson(ConfigText()).value;
  stored["configs"]["default"]["endpoint"] = "http://127.0.0.1:9/stored/v1";
  program.WriteConfig(stored);
  auto result = program.Env("CONFIGS.DEFAULT.ENDPOINT", oidc.Endpoint()).Run({"list", "stage", "-p", "p"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  ASSERT_EQ(On("/v1/oidc/token").size(), 1u);
  nlohmann::json written = vandrel::ParseJson(ConfigText()).value;
  EXPECT_EQ(written["token"]["access_token"], oidc.LastAccessToken());
  EXPECT_EQ(written["configs"]["default"]["endpoint"], "http://127.0.0.1:9/stored/v1");
}

TEST_F(Session, ARefusedRenewalFallsBackToTheDeviceLogin) {
  oidc.SetRefreshAnswer(Answer::Json(400, R"({"error":"invalid_grant"})"));
  oidc.SetDeviceAnswer(Answer::Json(401, R"({"error":"invalid_client"})"));
  // The old token is refused as well, so the command itself fails.
  platform.Script("GET", kStagesPath, Answer::Json(401, ""));
  StoreSession(ExpiredIdToken());
  std::string before = ConfigText();
  auto result = Run({"list", "stage", "-p", "p"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "  ERROR   Your session has expired. Please login again.\n"
            "  ERROR   Device authorization failed: 401 Unauthorized: invalid_client\n"
            "  ERROR   Failed to get stages: 401 Unauthorized\n");
  EXPECT_EQ(On("/v1/oidc/token").size(), 1u);
  EXPECT_EQ(On("/v1/oidc/device").size(), 1u);
  auto stages = On(kStagesPath);
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_EQ(stages[0].HeaderValues("Authorization"), std::vector<std::string>{"Bearer a0"});
  EXPECT_EQ(ConfigText(), before);
}

TEST_F(Session, TwoCommandsRenewingAtOnceMakeOneExchange) {
  // A provider that rotates refresh tokens and revokes the session when a spent one comes back,
  // answering slowly enough that both commands are renewing at the same time.
  oidc.RevokeOnReuse();
  oidc.SetRefreshDelay(std::chrono::milliseconds(1500));
  StoreSession(ExpiredIdToken());
  support::RunResult results[2];
  std::thread first([&] { results[0] = Run({"list", "stage", "-p", "p"}); });
  std::thread second([&] { results[1] = Run({"list", "stage", "-p", "p"}); });
  first.join();
  second.join();
  for (const auto& result : results) {
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("qa"));
    EXPECT_THAT(result.out, Not(HasSubstr("ERROR")));
  }
  EXPECT_EQ(On("/v1/oidc/token").size(), 1u);
  auto stages = On(kStagesPath);
  ASSERT_EQ(stages.size(), 2u);
  for (const auto& stage : stages) {
    EXPECT_EQ(stage.HeaderValues("Authorization"), std::vector<std::string>{"Bearer " + oidc.LastAccessToken()});
  }
  nlohmann::json token = Token();
  EXPECT_EQ(token["access_token"], oidc.LastAccessToken());
  EXPECT_EQ(token["refresh_token"], oidc.LastRefreshToken());
  EXPECT_EQ(token["id_token"], oidc.LastIdToken());
}

TEST_F(Session, ACommandAndTheMcpRuntimeRenewingAtOnceMakeOneExchange) {
  oidc.RevokeOnReuse();
  oidc.SetRefreshDelay(std::chrono::milliseconds(1500));
  StoreSession(ExpiredIdToken());
  platform.Handle("GET", "/v1/users/_", [](const support::RecordedRequest& r) {
    return r.Header("Authorization") == "Bearer a0" ? Answer::Json(401, "")
                                                   : Answer::Json(200, R"({"uid":"u1","name":"User One"})");
  });
  utils::ConfigStore store([](const std::string&) { return std::string(); });
  ASSERT_FALSE(store.Load(home / ".vandrel/config.json").err);
  store.SetDefault("oidc_id", "vandrel-cli");
  store.SetDefault("active_config", "default");
  mcp::RuntimeResult made = mcp::NewRuntime("", store);
  ASSERT_FALSE(made.err) << made.err.Message();

  support::RunResult command;
  vandrel::Error call = vandrel::NewError("not run");
  std::thread cli([&] { command = Run({"list", "stage", "-p", "p"}); });
  std::thread server([&] { call = made.runtime->Client()->DefaultAPI.UsersGet(vandrel::Context()).Execute().err; });
  cli.join();
  server.join();
  EXPECT_EQ(command.exitCode, 0) << command.out << command.err;
  EXPECT_THAT(command.out, Not(HasSubstr("ERROR")));
  EXPECT_FALSE(call) << call.Message();
  EXPECT_EQ(On("/v1/oidc/token").size(), 1u);
  EXPECT_EQ(On("/v1/users/_").back().Header("Authorization"), "Bearer " + oidc.LastAccessToken());
  EXPECT_EQ(On(kStagesPath).back().Header("Authorization"), "Bearer " + oidc.LastAccessToken());
  EXPECT_EQ(Token()["refresh_token"], oidc.LastRefreshToken());
}

TEST_F(Session, AnAccessKeyAsksNoIdentityProvider) {
  StoreSession(ExpiredIdToken());
  std::string before = ConfigText();
  auto result = Run({"--access-key", "k:s", "list", "stage", "-p", "p"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(Paths(), std::vector<std::string>{kStagesPath});
  EXPECT_EQ(On(kStagesPath)[0].HeaderValues("Authorization"), std::vector<std::string>{"access-key k:s"});
  EXPECT_THAT(result.out, Not(HasSubstr("session")));
  EXPECT_EQ(ConfigText(), before);
}

}  // namespace
