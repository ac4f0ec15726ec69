// The pre-run chain of platform commands, each case in a child process of its own: the chain
// works on the process's one configuration store and API session.

#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "api/session.hpp"
#include "utils/check.hpp"
#include "cli/command.hpp"
#include "message/output.hpp"
#include "middleware/chain.hpp"
#include "support/fake_oidc.hpp"
#include "support/regex_matchers.hpp"
#include "support/temp_dir.hpp"
#include "utils/settings/config_store.hpp"
#include "utils/exit.hpp"

namespace {

using namespace std::chrono_literals;
using support::Answer;

// A fixture with a fake platform, a fake login provider on it and a folder for the config file.
// Tests set the provider's answers and a stored session, then read the outcome from the child's
// exit code and stderr.
class Chain : public ::testing::Test {
 protected:
  void SetUp() override {
    // The threadsafe style runs the test binary again for the child, which repeats the test from
    // SetUp on and so has its own platform with the same answers set. A plain fork would carry
    // over the calling thread alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform.Start();
  }
  // A stored config with one profile and a bearer session. Tests pass "nil" as the id token for a
  // user who is not logged in; "old" shows later whether the stored access token was used.
  nlohmann::json Session(const std::string& idToken) {
    return {{"active_config", "default"},
            {"oidc_id", "vandrel-cli"},
            {"configs", {{"default", {{"endpoint", oidc.Endpoint()}}}}},
            {"token", {{"id_token", idToken}, {"refresh_token", "r0"}, {"access_token", "old"}, {"token_type", "Bearer"}}}};
  }
  std::string Expired() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return oidc.IdToken({{"exp", std::chrono::duration_cast<std::chrono::seconds>(now).count() - 60}});
  }
  int Count(const std::string& path) {
    int n = 0;
    for (const auto& r : platform.Requests()) n += r.path == path;
    return n;
  }
  // The device logins are approved after their first poll, so they poll twice.
  // Runs a command whose pre-run is the chain, then ends the child with a summary on standard
  // error after everything the run printed there.
  [[noreturn]] void RunAndReport(const nlohmann::json& config, bool approve = false) {
    message::SetColor(false);
    // EXPECT_EXIT matches the child's stderr, so the messages have to go there.
    message::SetMessagesToStderr(true);
    support::WriteText(dir / "config.json", config.dump());
    (void)utils::Config().Load(dir / "config.json");
    bool ran = false;
    cli::Command command{{.use = "x",
                          .pre_run = middleware::Chain,
                          .run = [&](cli::Command&, const cli::Args&) {
                            ran = true;
                            return vandrel::Error();
                          }}};
    std::future<void> approver;
    if (approve) {
      // Execute does not return until the login is approved or fails, so the approval has to come
      // from another thread. Waiting for the first poll fixes the number of polls that the token
      // counts below rely on.
      approver = std::async(std::launch::async, [this] {
        if (oidc.WaitForPolls(1, 20s)) oidc.Approve();
      });
    }
    std::ostringstream out, err;
    // A failure of the chain ends the run as the entry point ends it.
    if (int status = utils::ReportFailure(command.Execute({}, cli::Io{out, err}))) utils::Exit(status);
    // Reached when the chain let the command end well; a failed run has left above with its own
    // status and no summary.
    std::ostringstream summary;
    summary << "ran=" << ran << " discovery=" << Count("/v1/.well-known/openid-configuration")
            << " device=" << Count("/v1/oidc/device") << " jwks=" << Count("/v1/oidc/jwks")
            << " token=" << Count("/v1/oidc/token") << " auth=" << api::API()->GetConfig()->DefaultHeader["Authorization"]
            << "\n";
    message::Write(message::Stream::Err, summary.str());
    utils::Exit(0);
  }

  support::FakePlatform platform;
  // Built from platform, which therefore has to be declared before it.
  support::FakeOidc oidc{platform};
  support::TempDir dir;
};

TEST_F(Chain, AccessKeySkipsEveryProviderRequest) {
  nlohmann::json config = Session("nil");
  config["token"] = {{"token_type", "access-key"}, {"access_token", "k:s"}};
  EXPECT_EXIT(RunAndReport(config), ::testing::ExitedWithCode(0),
              "^ran=1 discovery=0 device=0 jwks=0 token=0 auth=access-key k:s\n$");
}

TEST_F(Chain, ValidSession) {
  // The keys are fetched once, no token is requested, and the stored access token goes into the
  // API session unchanged.
  EXPECT_EXIT(RunAndReport(Session(oidc.IdToken())), ::testing::ExitedWithCode(0),
              "^ran=1 discovery=1 device=0 jwks=1 token=0 auth=Bearer old\n$");
}

TEST_F(Chain, ExpiredSessionRenewedBeforeTheApiSession) {
  oidc.AcceptRefreshToken("r0");
  // One token request renews the session. The header carries access-1 and not the stored token, so
  // the renewal came before the API session took its token.
  EXPECT_EXIT(RunAndReport(Session(Expired())), ::testing::ExitedWithCode(0),
              "^ran=1 discovery=1 device=0 jwks=2 token=1 auth=Bearer access-1\n$");
}

TEST_F(Chain, NoSessionStartsTheDeviceLogin) {
  // Both token requests are polls: one before the approval and one after it.
  EXPECT_EXIT(RunAndReport(Session("nil"), true), ::testing::ExitedWithCode(0),
              support::ContainsRegex("^  ERROR   You are not logged in. Please login first.\n"
                                     "To log in, please open.*Login successful, welcome Test User!\n"
                                     "ran=1 discovery=2 device=1 jwks=1 token=2 auth=Bearer access-1\n$"));
}

TEST_F(Chain, RefusedRenewalStartsTheDeviceLogin) {
  oidc.SetRefreshAnswer(Answer::Json(400, R"({"error":"invalid_grant"})"));
  // Three token requests: the refused renewal and two polls.
  EXPECT_EXIT(RunAndReport(Session(Expired()), true), ::testing::ExitedWithCode(0),
              support::ContainsRegex("^  ERROR   Your session has expired. Please login again.\n"
                                     "To log in, please open.*Login successful.*\n"
                                     "ran=1 discovery=2 device=1 jwks=2 token=3 auth=Bearer access-1\n$"));
}

TEST_F(Chain, FailedDeviceLoginStillRunsTheCommand) {
  // The unreadable device answer leaves nothing to poll for, so no token is requested and the
  // command runs with the stored one.
  oidc.SetDeviceAnswer(Answer::Json(200, "not json"));
  EXPECT_EXIT(RunAndReport(Session("nil")), ::testing::ExitedWithCode(0),
              "^  ERROR   You are not logged in. Please login first.\n"
              "  ERROR   Failed to decode device flow response\n"
              "ran=1 discovery=2 device=1 jwks=0 token=0 auth=Bearer old\n$");
}

TEST_F(Chain, UnusableEndpointEndsTheCommand) {
  // The anchors leave no room for the summary, so a match also means that the run ended before it.
  const char* lines =
      "^  ERROR   Cannot reach endpoint. Please provide a valid API endpoint URL\n INFO  vandrel login --endpoint <URI>\n$";
  nlohmann::json noEndpoint = Session("nil");
  noEndpoint["configs"] = nlohmann::json::object();
  EXPECT_EXIT(RunAndReport(noEndpoint), ::testing::ExitedWithCode(1), lines);
  oidc.SetDiscoveryAnswer(Answer::Json(200, "<html>"));
  EXPECT_EXIT(RunAndReport(Session(oidc.IdToken())), ::testing::ExitedWithCode(1), lines);
}

}  // namespace
