#include "vandrel/mask.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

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

TEST(MaskTest, LeavesOtherValuesAlone) {
  for (const char* text : {R"("secret")", "42", "null", R"(["token"])", R"({"Secret": "x", "tokens": "y"})"}) {
    json value = json::parse(text);
    EXPECT_EQ(vandrel::MaskSecrets(value), value) << text;
  }
}

}  // namespace
