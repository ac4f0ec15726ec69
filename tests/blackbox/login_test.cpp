// "vandrel login" against the fake platform and its identity provider.

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_oidc.hpp"
#include "support/read_only_dir.hpp"
#include "support/vandrel_runner.hpp"
#include "vandrel/json_reader.hpp"
#include "vandrel/query.hpp"

namespace {

using namespace std::chrono_literals;
using support::Answer;
using testing::HasSubstr;
using testing::Not;

// Expected output for an endpoint that is missing, malformed or gives no usable discovery answer.
// It is compared whole where nothing else may be printed, and as a part where --debug adds other
// text.
constexpr const char* kEndpointError =
    "  ERROR   Cannot reach endpoint. Please provide a valid API endpoint URL\n INFO  vandrel login --endpoint <URI>\n";

class Login : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  // Also runs after a test that stopped the platform itself, so Stop has to bear a second call.
  void TearDown() override { platform.Stop(); }

  void WriteConfig(const nlohmann::json& config) { program.WriteConfig(config); }
  std::string ConfigText() const { return program.ConfigText(); }
  // Reads and parses the file afresh on each call, so it shows what the latest run left there.
  nlohmann::json Config() const { return vandrel::ParseJson(ConfigText()).value; }

  support::RunResult Run(std::vector<std::string> args) { return program.Run(std::move(args)); }
  // Runs the command and approves the device login once the program polls.
  support::RunResult RunApproved(std::vector<std::string> args) {
    // Polls add up over all runs of a test, so the wait is for one more than were there before.
    // After a first run with 1 poll, the second run waits for the 2nd; without the count the old
    // poll would satisfy the wait at once.
    size_t seen = oidc.PollTimes().size();
    // Run blocks until the program exits, and the program waits for the approval, so the two need
    // separate threads.
    auto running = std::async(std::launch::async, [&] { return Run(args); });
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. On a timeout the
    // approval is still given and the result still collected.
    EXPECT_TRUE(oidc.WaitForPolls(seen + 1, 20s));
    oidc.Approve();
    // get() returns after the thread is done, which keeps the args it captured by reference alive
    // long enough.
    return running.get();
  }
  // Returns copies in recorded order, so the size tells how often the path was called; the token
  // path counts the polls.
  std::vector<support::RecordedRequest> On(const std::string& path) const {
    std::vector<support::RecordedRequest> out;
    for (auto& r : platform.Requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

  // Order matters: oidc is built on platform and program on home, and members are built in the
  // order declared and destroyed in reverse.
  support::FakePlatform platform;
  support::FakeOidc oidc{platform};
  support::TempDir home;
  support::Vandrel program{home};
};

TEST_F(Login, FullDeviceLogin) {
  auto result = RunApproved({"login", "--endpoint", oidc.Endpoint()});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_THAT(result.out,
              HasSubstr("To log in, please open the following URL in your browser and make sure it displays the code "
                        "ABCD-EFGH:\n\n    " +
                        oidc.Endpoint() + "/activate?user_code=ABCD-EFGH\n\n" +
                        "Then follow the instructions in your browser and come back.\n"));
  EXPECT_THAT(result.out, HasSubstr(" SUCCESS  Login successful, welcome Test User!\n"));
  EXPECT_THAT(result.out, Not(HasSubstr("I hold the fort")));

  auto device = On("/v1/oidc/device");
  ASSERT_EQ(device.size(), 1u);
  // Compares the decoded form, so field order and escaping are free, but an extra or missing field
  // fails. The scope is one value with spaces in it, not four values.
  EXPECT_EQ(vandrel::ParseQuery(device[0].body),
            (vandrel::QueryValues{{"client_id", {"vandrel-cli"}}, {"scope", {"openid profile email offline_access"}}}));
  EXPECT_EQ(On("/v1/.well-known/openid-configuration").at(0).Header("User-Agent"), "Vandrel-CLI/test-version");

  nlohmann::json config = Config();
  EXPECT_EQ(config["token"]["id_token"], oidc.LastIdToken());
  EXPECT_EQ(config["token"]["access_token"], oidc.LastAccessToken());
  EXPECT_EQ(config["token"]["refresh_token"], oidc.LastRefreshToken());
  EXPECT_EQ(config["token"]["token_type"], "Bearer");
  EXPECT_EQ(config["token"]["expires_in"], 3600);
  EXPECT_EQ(config["configs"]["default"]["endpoint"], oidc.Endpoint());
  // Checked on the raw text because parsing would lose the layout: two spaces before a top-level
  // key, four before a nested one.
  EXPECT_THAT(ConfigText(), HasSubstr("\n  \"token\": {\n    \""));
}

TEST_F(Login, EndpointStaysWithTheActiveConfiguration) {
  // Another endpoint is active: it stays.
  WriteConfig({{"active_config", "prod"}, {"configs", {{"prod", {{"endpoint", "https://a.example/v1"}}}}}});
  auto result = RunApproved({"login", "--endpoint", oidc.Endpoint()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // Compares the whole object, so a "default" entry added beside "prod" would fail too.
  EXPECT_EQ(Config()["configs"], nlohmann::json({{"prod", {{"endpoint", "https://a.example/v1"}}}}));

  // The active configuration has none: it gets this one, and "default" is left alone.
  WriteConfig({{"active_config", "prod"}, {"configs", {{"prod", {{"default_project", "p"}}}, {"default", {{"endpoint", "d"}}}}}});
  result = RunApproved({"login", "--endpoint", oidc.Endpoint()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(Config()["configs"]["prod"]["endpoint"], oidc.Endpoint());
  EXPECT_EQ(Config()["configs"]["default"]["endpoint"], "d");
}

TEST_F(Login, InvalidEndpointsSendNothing) {
  // The first case gives no endpoint at all, the second a path without scheme or host.
  for (std::vector<std::string> args : {std::vector<std::string>{"login"}, {"login", "--endpoint", "/v1"}}) {
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, kEndpointError);
  }
  // Requests add up over both runs, so one check at the end covers both.
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Login, UnreachableOrBrokenDiscovery) {
  // The status is 200, so it is the body that makes discovery fail, not the status.
  oidc.SetDiscoveryAnswer(Answer::Json(200, "<html>"));
  auto broken = Run({"login", "--endpoint", oidc.Endpoint()});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(broken.out, kEndpointError);

  // Taken while the platform still runs; after Stop nothing listens at this address any more.
  std::string closed = oidc.Endpoint();
  platform.Stop();
  // With --debug the cause is printed besides the general message. The run above, without it, must
  // print the general message alone.
  auto result = Run({"login", "--endpoint", closed, "--debug"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.out, HasSubstr("Failed to create OIDC client: Failed to get OIDC config"));
  EXPECT_THAT(result.out, HasSubstr(kEndpointError));
}

TEST_F(Login, RefusedDeviceAuthorizationEndsAtOnce) {
  oidc.SetDeviceAnswer(Answer::Json(401, R"({"error":"invalid_client"})"));
  auto result = Run({"login", "--endpoint", oidc.Endpoint()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "  ERROR   Device Flow Error: Device authorization failed: 401 Unauthorized: invalid_client\n");
  // No token request means that the refusal ended the login before any polling.
  EXPECT_TRUE(On("/v1/oidc/token").empty());
}

TEST_F(Login, DeclinedLoginEndsAtOnce) {
  // The first answer keeps the program polling and the second ends it, hence exactly two token
  // requests below. No approval is given, so plain Run is enough.
  oidc.QueuePollErrors({"authorization_pending", "access_denied"});
  WriteConfig({{"author", "me"}});
  std::string before = ConfigText();
  auto result = Run({"login", "--endpoint", oidc.Endpoint()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.out, HasSubstr("  ERROR   Device Flow Error: The identity provider ended the login: access_denied\n"));
  EXPECT_EQ(On("/v1/oidc/token").size(), 2u);
  EXPECT_EQ(ConfigText(), before);
}

TEST_F(Login, SlowDownWidensTheWait) {
  oidc.QueuePollErrors({"slow_down"});
  // If the wait below fails, the test returns early, and the future's destructor still waits for
  // the run to end.
  auto running = std::async(std::launch::async, [&] { return Run({"login", "--endpoint", oidc.Endpoint()}); });
  // The first poll is the one answered with slow_down. Approving after it lets the second poll
  // succeed, which gives the two polls measured below.
  ASSERT_TRUE(oidc.WaitForPolls(1, 20s));
  oidc.Approve();
  auto result = running.get();
  EXPECT_EQ(result.exitCode, 0) << result.out;
  auto polls = oidc.PollTimes();
  ASSERT_EQ(polls.size(), 2u);
  // The interval of 1 s plus the 5 s the provider asked for.
  EXPECT_GE(polls[1] - polls[0], 5800ms);
  EXPECT_LT(polls[1] - polls[0], 9s);
}

TEST_F(Login, UnverifiedTokensAreNeverStored) {
  // A key made just for this test, so a signature by it cannot be verified with the provider's key
  // set.
  support::TestKey other = support::TestKey::Rsa();
  WriteConfig({{"author", "me"}});
  // Taken once before the loop, so a token stored by either case shows as a difference.
  std::string before = ConfigText();
  struct Case {
    const char* name;
    std::string token;
  } cases[] = {
      {"key not in the set", support::SignRs256(other, "k1", {{"name", "x"}})},
      {"alg none", support::MakeJwt({{"alg", "none"}}, {{"name", "x"}}, [](const std::string&) { return std::string(); })},
  };
  for (const Case& c : cases) {
    oidc.SetIssuedIdToken(c.token);
    // The login is approved and the token issued, so the failure can only come from checking the
    // token.
    auto result = RunApproved({"login", "--endpoint", oidc.Endpoint()});
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_THAT(result.out, HasSubstr("  ERROR   Invalid token, please login again\n")) << c.name;
    EXPECT_THAT(result.out, Not(HasSubstr("Login successful"))) << c.name;
    EXPECT_EQ(ConfigText(), before) << c.name;
  }
}

TEST_F(Login, ExpiredDeviceCodeIsAnInvalidToken) {
  // Nobody approves this login, so the run has to end by itself when the code expires.
  oidc.SetDeviceTiming(1, 1);
  auto result = Run({"login", "--endpoint", oidc.Endpoint()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.out, HasSubstr("  ERROR   Invalid token, please login again\n"));
  // At least two requests show that it went on polling after the first one; the exact number
  // depends on timing.
  EXPECT_GE(On("/v1/oidc/token").size(), 2u);
}

TEST_F(Login, ASessionThatCannotBeSavedIsAnErrorAndTheFileStaysAsItWas) {
  // Declared in the test body, so it is destroyed before the fixture's home, the folder that
  // contains the read-only one.
  std::optional<support::ReadOnlyDir> readOnly;
  struct Case {
    const char* name;
    std::function<bool()> make;  // false: this system cannot, and the rest is skipped
    std::string cause;
  } cases[] = {
      // A system that cannot make the folder read-only skips it.
      {"a folder that cannot be written",
       [&] {
         // Written first, since the folder takes no new file once it is read-only. This text is
         // what must still be there after the failed login.
         WriteConfig({{"author", "me"}});
         readOnly.emplace(home / ".vandrel");
         return readOnly->Ok();
       },
       "open " + support::ProgramPath(program.ConfigPath()) + ".lock: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.make()) GTEST_SKIP() << "this file system cannot make a folder read-only";
    std::string before = ConfigText();
    auto result = RunApproved({"login", "--endpoint", oidc.Endpoint()});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    // The cause ends at the colon because the operating system's own wording follows. Opening the
    // lock file is the step that fails, before the config itself is touched.
    EXPECT_THAT(result.out, HasSubstr("  ERROR   Failed to write config: " + c.cause));
    EXPECT_THAT(result.out, Not(HasSubstr("Login successful")));
    EXPECT_EQ(ConfigText(), before);
  }
}

}  // namespace
