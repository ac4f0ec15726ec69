// The option requests on the wire, and the one API session.

#include <gtest/gtest.h>

#include "api/options.hpp"
#include "api/session.hpp"
#include "support/capture_output.hpp"
#include "support/fake_platform.hpp"
#include "message/output.hpp"
#include "utils/settings/config_store.hpp"

namespace {

using support::Answer;

// Checks the option calls of the API layer by scripting JSON answers on a fake platform and
// comparing both the requests it recorded and the decoded results. Endpoint and token reach the
// code under test through the process-wide configuration, which the fixture fills before each
// test. The last test covers the shared session, which takes its values from that configuration
// once, when it is made.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server has to run first, since its address goes into the endpoint setting below.
    platform.Start();
    utils::Config().Set("active_config", "default");
    utils::Config().Set("configs.default.endpoint", platform.Address() + "/v1");
    utils::Config().Set("token.token_type", "Bearer");
    utils::Config().Set("token.access_token", "a1");
  }
  support::FakePlatform platform;
};

TEST_F(Options, RequestsOnTheWire) {
  // A project "a/b" and a stage "s 1" must each stay one path segment, so the slash travels as %2F
  // and the space as %20.
  const std::string base = "/v1/pipeline/projects/a%2Fb/stages/s%201/configs/c1";
  platform.Script("POST", base + "/ingresses/options",
                  Answer::Json(200, R"({"components":[{"name":"web"}],"auth_types":[{"name":"basic"}],"x":1})"));
  platform.Script("POST", base + "/identities/options", Answer::Json(200, R"({"identities":[{"name":"aws"}]})"));
  platform.Script("POST", base + "/ingresses/options/component",
                  Answer::Json(200, R"({"ports":[80,443],"hostname_suffix":".x","providers":[{"name":"p","is_default":true}],
                                        "dns":{"type":"A","name":"n","value":"v"},"oidc":{"oauth_redirect_urls":["u"]}})"));
  vandrel::Context ctx;

  auto ingress = api::GetIngressOptions(ctx, api::ProcessSession(), "a/b", "s 1", "c1");
  ASSERT_FALSE(ingress.err) << ingress.err.Message();
  EXPECT_EQ(ingress.value.Components.at(0).Name, "web");
  EXPECT_EQ(ingress.value.AuthTypes.at(0).Name, "basic");
  support::RecordedRequest sent = platform.Last();
  EXPECT_EQ(sent.target, base + "/ingresses/options");
  // A call without parameters still posts an empty JSON object, not an empty body.
  EXPECT_EQ(sent.body, "{}");
  EXPECT_EQ(sent.Header("Authorization"), "Bearer a1");
  EXPECT_EQ(sent.Header("Content-Type"), "application/json");
  EXPECT_EQ(sent.Header("Accept"), "application/json");
  EXPECT_EQ(sent.Header("User-Agent"), "Vandrel-CLI/test-version");

  auto identities = api::GetIdentityOptions(ctx, api::ProcessSession(), "a/b", "s 1", "c1");
  ASSERT_FALSE(identities.err);
  EXPECT_EQ(identities.value.Identities.at(0).Name, "aws");
  EXPECT_EQ(platform.Last().body, "{}");

  auto component = api::GetIngressComponentOptions(ctx, api::ProcessSession(), "a/b", "s 1", "c1", {});
  ASSERT_FALSE(component.err) << component.err.Message();
  // A default request keeps the component key with an empty name and leaves the ingress key out
  // altogether.
  EXPECT_EQ(platform.Last().body, R"({"component":""})");
  EXPECT_EQ(component.value.Ports, (std::vector<std::int32_t>{80, 443}));
  EXPECT_TRUE(component.value.Providers.at(0).IsDefault);
  EXPECT_EQ(component.value.Dns->Value, "v");
  EXPECT_EQ(component.value.Oidc->OauthRedirectUrls, std::vector<std::string>{"u"});

  vandrel::IngressComponentConfiguration port80;
  // Only what was set is sent: the port brings in the ingress object, while the default auth
  // provider adds no key to it.
  port80.SetPort(80);
  api::IngressComponentOptionsRequest request{"web", port80, vandrel::AuthProvider()};
  // (void): only the body sent is in question here.
  (void)api::GetIngressComponentOptions(ctx, api::ProcessSession(), "a/b", "s 1", "c1", request);
  EXPECT_EQ(platform.Last().body, R"({"component":"web","ingress":{"port":80}})");
}

TEST_F(Options, FailuresNameThePathOnly) {
  // Nothing is scripted for this path, so the platform answers 404. The message must carry neither
  // the host nor the "/v1" of the endpoint.
  auto r = api::GetIngressOptions(vandrel::Context(), api::ProcessSession(), "p", "s", "c");
  EXPECT_EQ(r.err.Message(), "/pipeline/projects/p/stages/s/configs/c/ingresses/options returned 404 Not Found");
  platform.Script("POST", "/v1/pipeline/projects/p/stages/s/configs/c/identities/options",
                  Answer::Json(200, R"({"identities":"aws"})"));
  // The status is 200, but a string stands where the list belongs, so the failure has to come from
  // decoding.
  EXPECT_TRUE(api::GetIdentityOptions(vandrel::Context(), api::ProcessSession(), "p", "s", "c").err);
}

TEST_F(Options, OneSessionWithTheValuesOfItsMaking) {
  message::SetDebug(true);
  testing_support::CapturedOutput out;
  // Debug output and its capture are on before this call because the creation message is written
  // only while the session is made.
  auto first = api::API();
  // Changing the token between the two calls shows that the session is not rebuilt: its header
  // must still hold "a1".
  utils::Config().Set("token.access_token", "a2");
  auto second = api::API();
  message::SetDebug(false);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetConfig()->DefaultHeader.at("Authorization"), "Bearer a1");
  EXPECT_EQ(first->GetConfig()->Servers.at(0).URL, platform.Address() + "/v1");
  EXPECT_EQ(first->GetConfig()->UserAgent, "Vandrel-CLI/test-version");
  std::string text = out.Out();
  size_t at = text.find("API Client created");
  EXPECT_NE(at, std::string::npos);
  // The search resumes one character after the first hit, so a second creation message would be
  // found.
  EXPECT_EQ(text.find("API Client created", at + 1), std::string::npos);
}

}  // namespace
