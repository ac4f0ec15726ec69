// ID-token verification against the fake provider's key set, and the unverified reader.

#include <gtest/gtest.h>

#include "support/fake_oidc.hpp"
#include "auth/base64url.hpp"
#include "auth/oidc_client.hpp"

namespace {

using support::FakeOidc;
using support::FakePlatform;
using support::MakeJwt;
using support::TestKey;

// GoogleTest builds a new fixture for each test, so answers set with SetJwksAnswer and recorded
// requests do not carry over from one test to the next.
class OidcVerify : public ::testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  auth::OIDCClient Client() {
    vandrel::Result<auth::OIDCClient> made = auth::NewOIDCClient("vandrel-cli", oidc.Endpoint());
    EXPECT_FALSE(made.err) << made.err.Message();
    return made.value;
  }
  // Whole seconds since the Unix epoch, the unit of the exp, nbf and iat claims, so Now() + 600
  // lies ten minutes ahead.
  long long Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }

  // The provider is built from the platform, so the platform must be declared first: members are
  // constructed in order of declaration.
  FakePlatform platform;
  FakeOidc oidc{platform};
};

TEST_F(OidcVerify, TableOfTokens) {
  TestKey other = TestKey::Rsa();
  TestKey ec = TestKey::Ec();
  // The tokens signed by hand below expire ten minutes from now, so their refusal comes from the
  // key, the kid or the algorithm and not from their age.
  nlohmann::json claims = {{"sub", "u"}, {"name", "Ann"}, {"exp", Now() + 600}};
  std::string good = oidc.IdToken();
  std::string flipped = good;
  // The new character always differs from the old one: an A becomes B, anything else becomes A.
  // The last character of base64url text may hold spare bits, so one further in is changed.
  flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == 'A' ? 'B' : 'A';
  std::string pem = oidc.Key().PublicPem();
  struct Case {
    const char* name;
    std::string token;
    bool valid;
  } cases[] = {
      {"good signature", good, true},
      {"issued in the future", oidc.IdToken({{"iat", Now() + 60}}), true},
      {"other audience and issuer", oidc.IdToken({{"aud", "else"}, {"iss", "elsewhere"}}), true},
      {"no expiry", oidc.IdToken({{"exp", nullptr}}), true},
      {"expired", oidc.IdToken({{"exp", Now() - 10}}), false},
      {"not valid yet", oidc.IdToken({{"nbf", Now() + 600}}), false},
      {"key not in the set", support::SignRs256(other, "k1", claims), false},
      {"unknown kid", support::SignRs256(oidc.Key(), "k2", claims), false},
      {"flipped signature byte", flipped, false},
      {"HS256 with the public key as secret",
       MakeJwt({{"alg", "HS256"}, {"kid", "k1"}}, claims, [&](const std::string& in) { return support::HmacSha256(pem, in); }),
       false},
      {"ES256", MakeJwt({{"alg", "ES256"}, {"kid", "k1"}}, claims, [&](const std::string& in) { return ec.SignSha256(in); }),
       false},
      {"alg none", MakeJwt({{"alg", "none"}, {"kid", "k1"}}, claims, [](const std::string&) { return std::string(); }),
       false},
      {"two parts", good.substr(0, good.rfind('.')), false},
      {"not base64", "a.b!.c", false},
      {"empty", "", false},
  };
  auth::OIDCClient client = Client();
  for (const Case& c : cases) {
    vandrel::Result<auth::JWTClaims> r = client.VerifyToken(c.token);
    EXPECT_EQ(!r.err, c.valid) << c.name << ": " << r.err.Message();
    EXPECT_EQ(r.value.Valid, c.valid) << c.name;
    if (!c.valid) {
      // A refused token must give no claims, even though those signed by hand carry the name Ann.
      EXPECT_TRUE(r.value.Name.empty()) << c.name;
    }
  }
}

TEST_F(OidcVerify, ClaimsOfAVerifiedToken) {
  vandrel::Result<auth::JWTClaims> r = Client().VerifyToken(
      oidc.IdToken({{"aud", {"a", "b"}}, {"groups", {"dev", 7}}, {"email_verified", "yes"}, {"iss", "https://idp"}}));
  ASSERT_FALSE(r.err) << r.err.Message();
  EXPECT_EQ(r.value.Name, "Test User");
  EXPECT_EQ(r.value.Email, "test@example.org");
  EXPECT_EQ(r.value.Subject, "user-1");
  EXPECT_EQ(r.value.Issuer, "https://idp");
  EXPECT_EQ(r.value.Audience, "");  // a list is not taken
  EXPECT_FALSE(r.value.EmailVerified);
  EXPECT_EQ(r.value.Groups, nlohmann::json({"dev", 7}));
  EXPECT_GT(r.value.ExpiresAt, r.value.IssuedAt);
}

TEST_F(OidcVerify, KeySetUnavailableMeansNotVerified) {
  auth::OIDCClient client = Client();
  for (support::Answer answer : {support::Answer{404, {}, "", {}, ""}, support::Answer::Json(200, "not json")}) {
    oidc.SetJwksAnswer(answer);
    vandrel::Result<auth::JWTClaims> r = client.VerifyToken(oidc.IdToken());
    EXPECT_TRUE(r.err);
    EXPECT_FALSE(r.value.Valid);
  }
  // The loop leaves the 200 answer with the broken body in place, so the 404 is set again before
  // its message is checked.
  oidc.SetJwksAnswer(support::Answer{404, {}, "", {}, ""});
  EXPECT_EQ(client.VerifyToken(oidc.IdToken()).err.Message(), "failed to fetch the key set: 404 Not Found");
}

TEST_F(OidcVerify, KeySetIsFetchedForEveryVerification) {
  auth::OIDCClient client = Client();
  EXPECT_FALSE(client.VerifyToken(oidc.IdToken()).err);
  EXPECT_FALSE(client.VerifyToken(oidc.IdToken()).err);
  int fetches = 0;
  // Each matching request adds one, as true counts as 1. Two verifications must give two fetches,
  // so a key set kept between calls would fail here.
  for (const auto& r : platform.Requests()) fetches += r.path == "/v1/oidc/jwks";
  EXPECT_EQ(fetches, 2);
}

TEST(OidcUnverified, DefaultsForMissingClaimsAndErrorsForMalformedTokens) {
  // The signature is just the word sig: the unverified reader checks neither it nor the age, as
  // exp is 1, and leaves Valid false.
  std::string token = support::MakeJwt({{"alg", "none"}}, {{"name", "Ann"}, {"exp", 1}},
                                       [](const std::string&) { return std::string("sig"); });
  vandrel::Result<auth::JWTClaims> r = auth::ReadClaimsUnverified(token);
  ASSERT_FALSE(r.err);
  EXPECT_FALSE(r.value.Valid);
  EXPECT_EQ(r.value.Name, "Ann");
  EXPECT_EQ(r.value.Subject, "subject");
  EXPECT_EQ(r.value.Issuer, "issuer");
  EXPECT_EQ(r.value.Audience, "audience");
  EXPECT_EQ(r.value.Email, "email");
  EXPECT_EQ(r.value.ExpiresAt, 1);
  // Malformed tokens give empty fields, not the fixed words that are filled in for absent claims.
  for (const char* bad : {"", "nil", "a.b", "a.b.c.d", "e30.bm90IGpzb24.x"}) {
    vandrel::Result<auth::JWTClaims> m = auth::ReadClaimsUnverified(bad);
    EXPECT_TRUE(m.err) << bad;
    EXPECT_EQ(m.value.Name, "") << bad;
    EXPECT_EQ(m.value.Subject, "") << bad;
  }
}

TEST(Base64Url, RoundTripAndRefusals) {
  // Lengths 0 to 3 cover each remainder of the three-byte groups; the last entry states its length
  // because the zero byte would end a plain literal.
  for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                            std::string("\xff\xfe\x00\x01", 4)}) {
    EXPECT_EQ(auth::Base64UrlDecode(auth::Base64UrlEncode(bytes)), bytes);
  }
  // The bits 11111011 11111111 split into 62, 63 and, padded with two zero bits, 60: the
  // characters -, _ and 8.
  EXPECT_EQ(auth::Base64UrlEncode("\xfb\xff"), "-_8");
  // In turn: a length no bytes can give, padding, characters of the ordinary base64 alphabet, and
  // Zh, whose last four bits are not zero; f encodes to Zg.
  for (const char* bad : {"a", "ab=", "a+b/", "Zh"}) EXPECT_FALSE(auth::Base64UrlDecode(bad)) << bad;
}

}  // namespace
