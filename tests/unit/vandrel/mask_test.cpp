/*
 * Checks the two ways credentials are replaced by ***: MaskSecrets goes by the keys of a JSON
 * value, MaskUserinfo by the form of an address inside free text. Input that holds no credential
 * must come back unchanged from both.
 */
#include "vandrel/mask.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Whatever stands under a secret key is replaced whole, even an object, but null stays null. A
// "users" object keeps its names and loses each value, while a "users" list is left as it is.
TEST(MaskTest, MasksCredentialsAtAnyDepth) {
  json body = json::parse(R"({
    "name": "key1", "secret": "s3", "client_secret": "cs", "password": "pw", "token": "t",
    "access_token": "at", "refresh_token": "rt", "id_token": "it",
    "items": [{"secret": {"nested": 1}, "keep": "k"}, "plain"],
    "config": {"auth": {"users": {"alice": "pw1", "bob": {"password": "pw2"}}, "type": "local"}},
    "absent": {"secret": null},
    "members": {"users": ["u1", "u2"]}
  })");
  json expected = json::parse(R"({
    "name": "key1", "secret": "***", "client_secret": "***", "password": "***", "token": "***",
    "access_token": "***", "refresh_token": "***", "id_token": "***",
    "items": [{"secret": "***", "keep": "k"}, "plain"],
    "config": {"auth": {"users": {"alice": "***", "bob": "***"}, "type": "local"}},
    "absent": {"secret": null},
    "members": {"users": ["u1", "u2"]}
  })");
  EXPECT_EQ(vandrel::MaskSecrets(body), expected);
}

// Only keys count, and they must match exactly: "Secret" and "tokens" are not masked, nor is a
// plain string that reads "secret".
TEST(MaskTest, LeavesOtherValuesAlone) {
  for (const char* text : {R"("secret")", "42", "null", R"(["token"])", R"({"Secret": "x", "tokens": "y"})"}) {
    json value = json::parse(text);
    EXPECT_EQ(vandrel::MaskSecrets(value), value) << text;
  }
}

// The scheme and host stay, and a user name without a password is masked too.
TEST(MaskTest, MasksTheUserInformationOfAddressesInAText) {
  const std::pair<const char*, const char*> cases[] = {
      {"Unsupported proxy syntax in 'http://user:secret@[::1'", "Unsupported proxy syntax in 'http://***@[::1'"},
      {"in 'user:secret@[::1'", "in '***@[::1'"},
      {"proxy \"http://u:p@proxy:3128\" and https://k@h/x?y=1", "proxy \"http://***@proxy:3128\" and https://***@h/x?y=1"},
      // A password may hold what an address may not: all of it up to the last "@" goes.
      {"http://u:a/b@c@host:1", "http://***@host:1"},
      {"Failed to connect to 127.0.0.1 port 1080: Couldn't connect to server",
       "Failed to connect to 127.0.0.1 port 1080: Couldn't connect to server"},
      {"http://host/path", "http://host/path"},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(vandrel::MaskUserinfo(text), masked) << text;
}

}  // namespace
