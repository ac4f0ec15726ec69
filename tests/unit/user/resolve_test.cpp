// Users resolved through the cache against the fake platform.

#include <gtest/gtest.h>

#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"
#include "user/resolve.hpp"
#include "vandrel/json_codec.hpp"

namespace {

using support::Answer;

class ResolveUser : public testing::Test {
 protected:
  // The server starts first because the client's configuration needs its address.
  void SetUp() override {
    fake.Start();
    auto cfg = vandrel::NewConfiguration();
    cfg->Servers = {{fake.Address() + "/v1", "", {}}};
    client = vandrel::NewAPIClient(cfg);
  }
  void TearDown() override { fake.Stop(); }

  // Each call within a test goes through the same cache, so a repeated id shows whether a second
  // request is made.
  std::pair<vandrel::User, vandrel::Error> Resolve(const std::string& uid) {
    return user::ResolveUserIn(cache, *client, uid);
  }
  // The request paths in the order recorded, by which the tests tell a cached answer from a
  // fetched one.
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const auto& r : fake.Requests()) out.push_back(r.target);
    return out;
  }

  support::FakePlatform fake;
  // Declared after fake, which it is built from: members are initialised in the order of
  // declaration.
  support::PlatformData data{fake};
  std::shared_ptr<vandrel::APIClient> client;
  user::Cache cache;
};

TEST_F(ResolveUser, OneRequestPerIdAndTheRecordWhole) {
  data.User("u1", {{"uid", "u1"}, {"name", "N"}, {"nick", "x"}});
  for (int i = 0; i < 2; ++i) {
    auto [record, err] = Resolve("u1");
    ASSERT_FALSE(err) << err.Message();
    EXPECT_EQ(vandrel::ToJsonText(record).value, R"({"name":"N","nick":"x","uid":"u1"})");
  }
  // Two lookups, one request: the second answer, equally complete, came from the cache.
  EXPECT_EQ(Targets(), std::vector<std::string>{"/v1/users/u1"});
}

// The id is taken from the text after the name, so the display form and the bare id share one
// cache entry and one request.
TEST_F(ResolveUser, DisplayFormIsLookedUpByItsUuid) {
  const std::string uuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  data.User(uuid, {{"uid", uuid}, {"name", "Ann Lee"}});
  EXPECT_FALSE(Resolve("Ann Lee - uid: " + uuid).second);
  // The cache key is the id itself.
  EXPECT_FALSE(Resolve(uuid).second);
  EXPECT_EQ(Targets(), std::vector<std::string>{"/v1/users/" + uuid});
}

TEST_F(ResolveUser, DisplayFormWithoutUuidIsLookedUpWhole) {
  EXPECT_EQ(Resolve("x - uid: none").second.Message(), "user not found");
  // Without a UUID to extract, the whole text becomes the path segment, with its spaces escaped as
  // %20 and the colon left as it is.
  EXPECT_EQ(Targets(), std::vector<std::string>{"/v1/users/x%20-%20uid:%20none"});
}

TEST_F(ResolveUser, FailuresAreCachedAsNotFound) {
  fake.Script("GET", "/v1/users/bad", Answer::Json(400, R"({"messages":[{"type":"error","message":"no"}]})"));
  // An id without a record and one answered with status 400 give the same error and an empty user.
  // Each is asked for twice but requested once, so failures are kept in the cache too.
  for (const char* uid : {"gone", "gone", "bad", "bad"}) {
    auto [record, err] = Resolve(uid);
    EXPECT_EQ(err.Message(), "user not found") << uid;
    EXPECT_TRUE(record.GetUid().empty());
  }
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/v1/users/gone", "/v1/users/bad"}));
}

}  // namespace
