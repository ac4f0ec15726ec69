// The program's connections to an https platform whose certificate SSL_CERT_FILE names: a command
// of many requests and a server session each keep one, and calls at once get their own answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sdk_client.hpp"
#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using testing::HasSubstr;
using namespace std::chrono_literals;

class Connections : public testing::Test {
 protected:
  void SetUp() override {
    platform.Server().UseTls(home / "platform.pem");
    platform.Start();
  }

  support::TempDir home;
  support::FakePlatform platform;
  support::PlatformData data{platform};
};

TEST_F(Connections, ListMemberTrustsTheBundleOfSslCertFileAndKeepsOneConnection) {
  nlohmann::json members = nlohmann::json::array();
  for (int i = 0; i < 50; ++i) {
    const std::string uid = "u" + std::to_string(i);
    members.push_back({{"user", uid}, {"roles", {"member"}}});
    data.User(uid, {{"uid", uid}, {"name", "user " + std::to_string(100 + i)}});
  }
  data.Members("p", members);
  auto program = support::Vandrel::Against(platform, home);

  auto untrusted = program.Run({"--access-key", "k:s", "list", "member", "-p", "p"});
  EXPECT_EQ(untrusted.exitCode, 1) << untrusted.out << untrusted.err;
  EXPECT_THAT(untrusted.out, HasSubstr("SSL certificate problem: self-signed certificate"));

  EXPECT_TRUE(platform.Requests().empty());
  const int connectionsBefore = platform.Server().Connections();
  const int handshakesBefore = platform.Server().TlsHandshakes();
  auto listed = program.Env("SSL_CERT_FILE", home / "platform.pem").Run({"--access-key", "k:s", "list", "member", "-p", "p"});
  ASSERT_EQ(listed.exitCode, 0) << listed.out << listed.err;
  EXPECT_THAT(listed.out, HasSubstr("user 149"));
  EXPECT_EQ(platform.Requests().size(), 51u);
  EXPECT_EQ(platform.Server().Connections() - connectionsBefore, 1);
  EXPECT_EQ(platform.Server().TlsHandshakes() - handshakesBefore, 1);
}

TEST_F(Connections, ServerCallsOneAfterAnotherAndAtOnceGetTheirOwnAnswers) {
  for (int i = 0; i < 24; ++i) {
    for (const std::string& name : {"seq" + std::to_string(i), "par" + std::to_string(i)}) {
      // Later calls answered sooner, so that answers cross on the way back.
      support::Answer answer = support::Answer::Json(200, "{\"name\":\"" + name + "\",\"status\":\"running\"}");
      answer.delay = std::chrono::milliseconds(name[0] == 'p' ? 10 * (24 - i) : 0);
      platform.Script("GET", "/v1/pipeline/projects/shop/builds/" + name, answer);
    }
  }
  setenv("SSL_CERT_FILE", (home / "platform.pem").c_str(), 1);
  blackbox::RunSdkClient("connections_test.mjs", platform);
  unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(platform.Requests().size(), 44u);
  // One for the calls one after another, at most one more per call at once.
  EXPECT_LE(platform.Server().TlsHandshakes(), 1 + 24);
}

}  // namespace
