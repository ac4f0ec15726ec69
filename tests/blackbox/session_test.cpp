// A stored login carried into a platform command: the token sent, its renewal before the
// request, a refused renewal falling back to the device login, renewals made at once by several
// processes, and the access key that needs no identity provider at all.

#include <algorithm>
#include <csignal>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mcp/runtime.hpp"
#include "support/child_process.hpp"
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
  void ConfigurationRound(int round, bool killing);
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
  std::mt19937 random{7};  // when a round kills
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
  vandrel::Result<std::shared_ptr<mcp::Runtime>> made = mcp::NewRuntime("", store);
  ASSERT_FALSE(made.err) << made.err.Message();

  support::RunResult command;
  vandrel::Error call = vandrel::NewError("not run");
  std::thread cli([&] { command = Run({"list", "stage", "-p", "p"}); });
  std::thread server([&] { call = made.value->Client()->DefaultAPI.UsersGet(vandrel::Context()).Execute().err; });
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

// One round: 20 `set cli-config` at once on one file, a command renewing the session and five `use
// cli-config` beside them; with `killing`, every other `set` is killed at some moment. Whatever
// printed its success line is on disk afterwards, with the renewed tokens, in a file never torn.
void Session::ConfigurationRound(int round, bool killing) {
  constexpr int kSets = 20;
  constexpr int kUses = 5;
  SCOPED_TRACE("round " + std::to_string(round));
  // A refresh token of its own per round: the provider revokes the session at a reuse.
  const std::string refresh = "r-round-" + std::to_string(round);
  oidc.AcceptRefreshToken(refresh);
  nlohmann::json configs = {{"default", {{"endpoint", oidc.Endpoint()}}}};
  for (int u = 0; u < kUses; ++u) configs["u" + std::to_string(u)] = {{"endpoint", oidc.Endpoint()}};
  program.WriteConfig({{"active_config", "default"},
                       {"configs", configs},
                       {"token",
                        {{"id_token", ExpiredIdToken()},
                         {"refresh_token", refresh},
                         {"access_token", "a0"},
                         {"token_type", "Bearer"}}}});
  const size_t renewalsBefore = On("/v1/oidc/token").size();

  std::unique_ptr<support::ChildProcess> renewal(new support::ChildProcess(program.Start({"list", "stage", "-p", "p"})));
  std::vector<std::unique_ptr<support::ChildProcess>> sets, uses;
  for (int i = 0; i < kSets; ++i) {
    std::string name = "c" + std::to_string(i);
    sets.emplace_back(new support::ChildProcess(
        program.Start({"set", "cli-config", "--config", name, "--endpoint", "https://" + name + "/v1"})));
  }
  for (int u = 0; u < kUses; ++u) {
    uses.emplace_back(new support::ChildProcess(program.Start({"use", "cli-config", "u" + std::to_string(u)})));
  }
  if (killing) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random)));
    for (int i = 0; i < kSets; i += 2) sets[static_cast<size_t>(i)]->Signal(SIGKILL);
  }

  EXPECT_EQ(renewal->Wait(std::chrono::seconds(60)), 0) << renewal->Out() << renewal->Err();
  for (auto& use : uses) EXPECT_EQ(use->Wait(std::chrono::seconds(60)), 0) << use->Out() << use->Err();
  std::vector<int> status;
  for (auto& set : sets) status.push_back(set->Wait(std::chrono::seconds(60)));

  vandrel::Result<nlohmann::json> read = vandrel::ParseJson(ConfigText());
  ASSERT_FALSE(read.err) << read.err.Message();
  ASSERT_TRUE(read.value.is_object());
  const nlohmann::json& stored = read.value;
  // A lost write is a failure of this round, not a read of a missing key.
  const nlohmann::json storedConfigs = stored.value("configs", nlohmann::json::object());
  EXPECT_TRUE(support::HasPrivateMode(program.ConfigPath(), 0600u));
  for (size_t i = 0; i < sets.size(); ++i) {
    std::string name = "c" + std::to_string(i);
    if (!killing || i % 2 == 1) {
      EXPECT_EQ(status[i], 0) << name << ": " << sets[i]->Out() << sets[i]->Err();
    }
    if (status[i] == 0) {
      EXPECT_EQ(storedConfigs.value(name, nlohmann::json()), nlohmann::json({{"endpoint", "https://" + name + "/v1"}}));
    }
  }
  for (int u = 0; u < kUses; ++u) EXPECT_TRUE(storedConfigs.contains("u" + std::to_string(u)));
  EXPECT_EQ(On("/v1/oidc/token").size(), renewalsBefore + 1);
  const nlohmann::json token = stored.value("token", nlohmann::json::object());
  EXPECT_EQ(token.value("refresh_token", ""), oidc.LastRefreshToken());
  EXPECT_EQ(token.value("access_token", ""), oidc.LastAccessToken());
  EXPECT_EQ(token.value("id_token", ""), oidc.LastIdToken());
}

// A round costs some 24 s of processor time on two cores, nearly all of it the start of its 26
// sanitized processes, so rounds are few. The provider holds the renewal's answer for a while, so
// that in every round the configuration commands run while the renewal is between reading the
// file and writing it back: the window in which a renewal that does not keep the file locked
// across its exchange loses their writes.
TEST_F(Session, ConfigurationCommandsBesideARenewalLoseNothing) {
  oidc.RevokeOnReuse();
  oidc.SetRefreshDelay(std::chrono::milliseconds(1500));
  for (int round = 0; round < 3; ++round) ConfigurationRound(round, false);
}

TEST_F(Session, ConfigurationCommandsKilledMidwayNeverTearTheFile) {
  oidc.RevokeOnReuse();
  for (int round = 0; round < 4; ++round) ConfigurationRound(round, true);
}

// A request that cannot be formed for want of an address says which address is missing.
TEST_F(Session, ARequestWithoutItsAddressNamesTheOneMissing) {
  StoreSession(ExpiredIdToken());
  oidc.SetDiscoveryAnswer(Answer::Json(
      200, nlohmann::json({{"issuer", "http://127.0.0.1:9/issuer"}, {"jwks_uri", oidc.Endpoint() + "/oidc/jwks"}}).dump()));
  auto renewal = Run({"list", "stage", "-p", "p"});
  EXPECT_EQ(renewal.exitCode, 1);
  EXPECT_THAT(renewal.out, HasSubstr("Failed to get refresh token response: the identity provider at "
                                     "http://127.0.0.1:9/issuer published no token endpoint\n"))
      << renewal.err;
  EXPECT_TRUE(On(kStagesPath).empty());

  const std::pair<std::string, std::string> variables[] = {{"default", "DEFAULT"}, {"Prod", "PROD"}};
  for (const auto& [active, variable] : variables) {
    program.WriteConfig({{"active_config", active}});
    auto keyed = Run({"--access-key", "k:s", "list", "stage", "-p", "demo"});
    EXPECT_EQ(keyed.exitCode, 1) << active;
    EXPECT_THAT(keyed.out, HasSubstr("Failed to get stages: no endpoint is configured (vandrel login --endpoint <URI> "
                                     "or --access-key with CONFIGS." + variable + ".ENDPOINT)\n"))
        << keyed.err;
  }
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
