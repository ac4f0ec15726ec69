// Stage configuration data, identities and ingresses against the fake platform: what each
// operation sends, and what a read-modify-write keeps of what it read.

#include <gtest/gtest.h>

#include "on_fake.hpp"
#include "operations/stage_config.hpp"

namespace {

using ops_test::Of;
using ops_test::PlainRow;
using ops_test::Sent;
using namespace operations;

const std::string kC = "/v1/pipeline/projects/p/stages/s/configs/c";
const std::string kData = kC + "/data";
const std::string kIdentities = kC + "/identities";
const std::string kIngresses = kC + "/ingresses";
// What a write without content of its own to return reports: the status line, even when the
// platform's answer carried messages as in kSaved.
const std::string kStatus200 = R"({"status":"200 OK","status_code":200})";
const std::string kSaved = R"({"messages":[{"message":"saved","type":"info"}]})";
const std::string kBoom = R"({"messages":[{"type":"error","message":"boom"}]})";

class StageConfig : public ops_test::OnFake {
 protected:
  // The body is empty on purpose: without a message to quote, the error text has to fall back to
  // "404 Not Found".
  void NotFound(const std::string& method, const std::string& target) {
    Reply(method, target, support::Answer{404, {}, "", {}, ""});
  }
};

TEST_F(StageConfig, PlainOperations) {
  const ConfigOptions at{"p", "s", "c"};
  // Deleting a config passes the platform's messages through as the result, and the unknown key
  // "x" of an identity survives the listing.
  const PlainRow rows[] = {
      {"list configs", [&] { return Of(ListConfigs(ctx, *client, at)); },
       {"GET", "/v1/pipeline/projects/p/stages/s/configs", ""}, R"([{"name":"c","status":"ok"}])",
       R"([{"name":"c","status":"ok"}])", "failed to list configs"},
      {"delete config", [&] { return Of(DeleteConfig(ctx, *client, at)); }, {"DELETE", kC, ""}, kSaved, kSaved,
       "failed to delete config"},
      {"list identities", [&] { return Of(ListConfigIdentities(ctx, *client, at)); }, {"GET", kIdentities, ""},
       R"([{"identity":"n","x":1}])", R"([{"identity":"n","x":1}])", "failed to list config identities"},
      {"scaling", [&] { return Of(GetConfigScaling(ctx, *client, at)); }, {"GET", kC + "/scaling", ""},
       R"([{"component":"web"}])", R"([{"component":"web"}])", "failed to get config scaling"},
  };
  RunPlain(rows);
}

TEST_F(StageConfig, ListConfigDataDropsValuesUnlessAsked) {
  // The fake sends values whatever the query says, so the first result shows that the client
  // removes them itself and does not rely on values=false being honoured. When values are asked
  // for, the empty one of B stays distinct from the missing one of C.
  ReplyJson("GET", kData, R"([{"key":"A","value":"dg=="},{"key":"B","value":""},{"key":"C"}])");
  std::size_t mark = Mark();
  EXPECT_EQ(Of(ListConfigData(ctx, *client, {"p", "s", "c", false})).result, R"([{"key":"A"},{"key":"B"},{"key":"C"}])");
  EXPECT_EQ(Of(ListConfigData(ctx, *client, {"p", "s", "c", true})).result,
            R"([{"key":"A","value":"dg=="},{"key":"B","value":""},{"key":"C"}])");
  EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"GET", kData + "?values=false", ""}, {"GET", kData + "?values=true", ""}}));
  ReplyJson("GET", kData, kBoom, 500);
  EXPECT_EQ(Of(ListConfigData(ctx, *client, {"p", "s", "c", true})).error, "failed to list config data: boom");
}

TEST_F(StageConfig, SetConfigDataFallsBackToAWholeWriteOnlyOn404) {
  // An absent value and an empty one are different entries: the first removes the key.
  const ConfigDataMutationOptions o{"p", "s", "c", {{"A", "dg=="}, {"B", std::nullopt}, {"C", ""}}, {}};
  const std::string body = R"([{"key":"A","value":"dg=="},{"key":"B"},{"key":"C","value":""}])";
  struct Case {
    const char* name;
    int patchStatus;
    std::vector<Sent> sent;
    std::string result, error;
  };
  const Case cases[] = {
      {"partial update", 204, {{"PATCH", kData, body}}, ops_test::kStatus204, ""},
      {"404: the same list whole", 404, {{"PATCH", kData, body}, {"PUT", kData, body}}, kStatus200, ""},
      {"400: no second request", 400, {{"PATCH", kData, body}}, "", "failed to set config data: boom"},
  };
  // The whole write is answered in all cases, so a fallback made by mistake would succeed and show
  // up as an extra entry in the list of sent requests.
  ReplyJson("PUT", kData, kSaved);
  for (const Case& c : cases) {
    // A success has no body, while the failing answers carry "boom", which must not be reported
    // when the fallback then succeeds.
    if (c.patchStatus == 204) Reply("PATCH", kData, support::Answer{204, {}, "", {}, ""});
    else ReplyJson("PATCH", kData, kBoom, c.patchStatus);
    std::size_t mark = Mark();
    auto got = Of(SetConfigData(ctx, *client, o));
    EXPECT_EQ(got.error, c.error) << c.name;
    EXPECT_EQ(got.result.value_or(""), c.result) << c.name;
    EXPECT_EQ(SentFrom(mark), c.sent) << c.name;
  }
  // The whole write's failure is the one reported.
  ReplyJson("PATCH", kData, "{}", 404);
  ReplyJson("PUT", kData, R"({"messages":[{"type":"error","message":"denied"}]})", 403);
  EXPECT_EQ(Of(SetConfigData(ctx, *client, o)).error, "failed to set config data: denied");
}

TEST_F(StageConfig, RemoveConfigDataSendsKeysOnly) {
  Reply("PATCH", kData, support::Answer{204, {}, "", {}, ""});
  std::size_t mark = Mark();
  EXPECT_EQ(Of(RemoveConfigData(ctx, *client, {"p", "s", "c", {}, {"A", "B"}})).result, ops_test::kStatus204);
  // A key without a value is how the partial update asks for removal, the same form that an absent
  // value takes in SetConfigData.
  EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"PATCH", kData, R"([{"key":"A"},{"key":"B"}])"}}));
  NotFound("PATCH", kData);
  EXPECT_EQ(Of(RemoveConfigData(ctx, *client, {"p", "s", "c", {}, {"A"}})).error,
            "failed to remove config data: 404 Not Found");
  // The mark was set before both calls, so two requests are the two PATCHes: a 404 on removal is
  // reported and does not lead to a PUT as it does when setting.
  EXPECT_EQ(SentFrom(mark).size(), 2u) << "no whole write after a failed removal";
}

TEST_F(StageConfig, OwnChecksSendNothing) {
  struct Case {
    const char* name;
    std::function<std::string()> run;
    std::string error;
  };
  // The first two rows fill the field that belongs to the other operation, keys for setting and
  // entries for removing, to show that it does not stand in for the missing one. The last two have
  // names that would give a wrong path, and they must be caught before the read, not only before
  // the write.
  const Case cases[] = {
      {"set without data", [&] { return Of(SetConfigData(ctx, *client, {"p", "s", "c", {}, {"A"}})).error; },
       "at least one config-data entry is required"},
      {"remove without keys",
       [&] { return Of(RemoveConfigData(ctx, *client, {"p", "s", "c", {{"A", "v"}}, {}})).error; },
       "at least one config-data key is required"},
      {"identity without a cloud value",
       [&] { return Of(AddConfigIdentity(ctx, *client, {"p", "s", "c", "n", "", "", ""})).error; },
       "at least one cloud identity value is required"},
      {"ingress without a component",
       [&] { return Of(RemoveConfigIngress(ctx, *client, {"p", "s", "c", ""})).error; }, "a component name is required"},
      {"a read-modify-write checks its names before the read",
       [&] { return Of(RemoveConfigIdentity(ctx, *client, {"p", "s", "..", "n", "", "", ""})).error; },
       R"(path parameter config must not be "..")"},
      {"so does the ingress removal",
       [&] { return Of(RemoveConfigIngress(ctx, *client, {"p", "", "c", "web"})).error; },
       "path parameter stage must not be empty"},
  };
  for (const Case& c : cases) {
    std::size_t mark = Mark();
    EXPECT_EQ(c.run(), c.error) << c.name;
    EXPECT_TRUE(SentFrom(mark).empty()) << c.name;
  }
}

// Entries with keys the client does not know, at every depth, and values of every kind.
const std::string kOther =
    R"({"aws":{"role-arn":"r","sts-regional-endpoints":false,"x":[]},"azure":{"client-id":"z","tenant-id":""},)"
    R"("identity":"other","x-extra":{"a":1,"big":123456789012345678901234,"f":0.5,"n":null,"s":""}})";

TEST_F(StageConfig, AddConfigIdentity) {
  struct Case {
    const char* name;
    std::string read;
    ConfigIdentityOptions o;
    std::string written;
  };
  // The three values after the name become the aws role, the azure client id and the gcp service
  // account, and an empty one leaves its part out. Replacing does not merge: in the second case
  // the old "aws", "tenant-id" and "k" are all gone, and the later entry of the same name stays.
  const Case cases[] = {
      {"a new name goes last", "[" + kOther + "]", {"p", "s", "c", "n", "arn", "", "sa@x"},
       "[" + kOther + R"(,{"aws":{"role-arn":"arn"},"gcp":{"service-account":"sa@x"},"identity":"n"}])"},
      {"the first entry of the name is replaced whole",
       R"([{"aws":{"role-arn":"old"},"azure":{"client-id":"o","tenant-id":"t"},"identity":"n","k":1},)" + kOther +
           R"(,{"identity":"n"}])",
       {"p", "s", "c", "n", "", "x", ""},
       R"([{"azure":{"client-id":"x"},"identity":"n"},)" + kOther + R"(,{"identity":"n"}])"},
      {"names differ in letter case", R"([{"identity":"N"}])", {"p", "s", "c", "n", "", "x", ""},
       R"([{"identity":"N"},{"azure":{"client-id":"x"},"identity":"n"}])"},
      {"an empty list", "[]", {"p", "s", "c", "n", "", "", "g"}, R"([{"gcp":{"service-account":"g"},"identity":"n"}])"},
  };
  ReplyJson("PUT", kIdentities, kSaved);
  for (const Case& c : cases) {
    ReplyJson("GET", kIdentities, c.read);
    std::size_t mark = Mark();
    auto got = Of(AddConfigIdentity(ctx, *client, c.o));
    EXPECT_EQ(got.error, "") << c.name;
    EXPECT_EQ(got.result, kStatus200) << c.name;
    // Exactly one read followed by one write of the whole list, so the entries of others have to
    // come back unchanged in the body or they would be lost.
    EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"GET", kIdentities, ""}, {"PUT", kIdentities, c.written}})) << c.name;
  }
}

TEST_F(StageConfig, RemoveConfigIdentity) {
  struct Case {
    const char* name;
    std::string read;
    std::string written;  // empty: no write
    std::string error;
  };
  // Removing the last entry still writes, with "[]" as the body. A name that is not there ends
  // with an error after the read, and no write follows.
  const Case cases[] = {
      {"every entry of the name, the rest in order",
       R"([{"identity":"a"},{"identity":"n","k":1},)" + kOther + R"(,{"identity":"n"}])",
       R"([{"identity":"a"},)" + kOther + "]", ""},
      {"the last entry leaves an empty list", R"([{"identity":"n"}])", "[]", ""},
      {"a missing name", "[" + kOther + "]", "", R"(config identity "n" does not exist)"},
  };
  ReplyJson("PUT", kIdentities, kSaved);
  for (const Case& c : cases) {
    ReplyJson("GET", kIdentities, c.read);
    std::size_t mark = Mark();
    EXPECT_EQ(Of(RemoveConfigIdentity(ctx, *client, {"p", "s", "c", "n", "", "", ""})).error, c.error) << c.name;
    std::vector<Sent> want{{"GET", kIdentities, ""}};
    if (!c.written.empty()) want.push_back({"PUT", kIdentities, c.written});
    EXPECT_EQ(SentFrom(mark), want) << c.name;
  }
}

TEST_F(StageConfig, FailuresOfReadAndWrite) {
  // The two failing reads differ in their body: "boom" is quoted in the error, while "{}" has no
  // message and leaves the status text.
  ReplyJson("GET", kIdentities, kBoom, 500);
  ReplyJson("GET", kIngresses, "{}", 500);
  std::size_t mark = Mark();
  EXPECT_EQ(Of(AddConfigIdentity(ctx, *client, {"p", "s", "c", "n", "a", "", ""})).error,
            "failed to list config identities: boom");
  EXPECT_EQ(Of(RemoveConfigIdentity(ctx, *client, {"p", "s", "c", "n", "", "", ""})).error,
            "failed to list config identities: boom");
  EXPECT_EQ(Of(RemoveConfigIngress(ctx, *client, {"p", "s", "c", "web"})).error,
            "failed to get config ingresses: 500 Internal Server Error");
  // The list on the platform is replaced as a whole, so writing after a failed read would be based
  // on entries nobody has seen.
  for (const Sent& sent : SentFrom(mark)) EXPECT_EQ(sent.method, "GET") << "nothing is written after a failed read";

  // From here the reads succeed and the writes fail, and the message names the operation instead
  // of the read.
  ReplyJson("GET", kIdentities, "[]");
  ReplyJson("PUT", kIdentities, kBoom, 400);
  EXPECT_EQ(Of(AddConfigIdentity(ctx, *client, {"p", "s", "c", "n", "a", "", ""})).error,
            "failed to add config identity: boom");
  // The entry has to exist now, because a removal that finds nothing stops before the write whose
  // failure is wanted here; the same goes for "web" below.
  ReplyJson("GET", kIdentities, R"([{"identity":"n"}])");
  EXPECT_EQ(Of(RemoveConfigIdentity(ctx, *client, {"p", "s", "c", "n", "", "", ""})).error,
            "failed to remove config identity: boom");
  ReplyJson("GET", kIngresses, R"({"components":[{"name":"web"}]})");
  ReplyJson("PUT", kIngresses, kBoom, 400);
  EXPECT_EQ(Of(RemoveConfigIngress(ctx, *client, {"p", "s", "c", "web"})).error, "failed to remove config ingress: boom");
  EXPECT_EQ(Of(SetConfigIngresses(ctx, *client, {"p", "s", "c", {}})).error, "failed to set config ingresses: boom");
}

TEST_F(StageConfig, IngressesNotFoundAreAnEmptyConfiguration) {
  // For ingresses a 404 means that none are configured, so it reads as "{}" and not as an error. A
  // removal then complains about the missing component and sends no PUT.
  NotFound("GET", kIngresses);
  auto got = Of(GetConfigIngresses(ctx, *client, {"p", "s", "c"}));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.result, "{}");
  std::size_t mark = Mark();
  EXPECT_EQ(Of(RemoveConfigIngress(ctx, *client, {"p", "s", "c", "web"})).error,
            R"(ingress component "web" does not exist)");
  EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"GET", kIngresses, ""}}));
}

TEST_F(StageConfig, RemoveConfigIngressKeepsEverythingElseAndResendsPasswordsSafely) {
  // The platform shows stored passwords as null; written back as "" they would be wiped.
  const std::string read =
      R"({"components":[{"ingresses":[{"host":"h","port":8080,"x":{"deep":[1,{"k":null}]}}],"name":"api","y":1},)"
      R"({"name":"web"},{"ingresses":[],"name":""},{"name":"web","z":2}],)"
      R"("local_auth_providers":[{"name":"b","type":"basic_auth","users":{"a":null,"b":"pw","c":""},"x-p":{"q":true}},)"
      R"({"client_id":"i","client_secret":"","name":"o","type":"oidc"}],"top":{"big":18446744073709551616,"f":1.25}})";
  // Both components named "web" are gone, and the one named "" stays. Of the passwords only the
  // empty one of "c" changes, to null; "pw" is sent as it is, and the empty client_secret is left
  // alone because it is not under "users". The number 18446744073709551616 is one more than 64
  // unsigned bits can hold and still keeps its digits.
  const std::string written =
      R"({"components":[{"ingresses":[{"host":"h","port":8080,"x":{"deep":[1,{"k":null}]}}],"name":"api","y":1},)"
      R"({"ingresses":[],"name":""}],)"
      R"("local_auth_providers":[{"name":"b","type":"basic_auth","users":{"a":null,"b":"pw","c":null},"x-p":{"q":true}},)"
      R"({"client_id":"i","client_secret":"","name":"o","type":"oidc"}],"top":{"big":18446744073709551616,"f":1.25}})";
  ReplyJson("GET", kIngresses, read);
  Reply("PUT", kIngresses, support::Answer{204, {}, "", {}, ""});
  std::size_t mark = Mark();
  auto got = Of(RemoveConfigIngress(ctx, *client, {"p", "s", "c", "web"}));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.result, ops_test::kStatus204);
  EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"GET", kIngresses, ""}, {"PUT", kIngresses, written}}));

  // The component without a name is the one named "".
  ReplyJson("GET", kIngresses, R"({"components":[{"name":"a"},{"ingresses":[]}]})");
  mark = Mark();
  ASSERT_EQ(Of(RemoveConfigIngress(ctx, *client, {"p", "s", "c", "a"})).error, "");
  // The component that had no name is written back without one; no empty "name" key is added to
  // it.
  EXPECT_EQ(SentFrom(mark).back().body, R"({"components":[{"ingresses":[]}]})");
}

// Here the caller's configuration is the whole truth: there is no read before the write, and an
// empty password goes out as "" and is not turned into null as it is when removing.
TEST_F(StageConfig, SetConfigIngressesWritesAsGiven) {
  vandrel::IngressConfiguration given;
  ASSERT_FALSE(given.UnmarshalJSON(
      R"({"components":[],"local_auth_providers":[{"name":"b","users":{"a":"","b":"pw"}}],"x":{"y":[]}})"));
  Reply("PUT", kIngresses, support::Answer{204, {}, "", {}, ""});
  std::size_t mark = Mark();
  EXPECT_EQ(Of(SetConfigIngresses(ctx, *client, {"p", "s", "c", given})).result, ops_test::kStatus204);
  EXPECT_EQ(SentFrom(mark),
            (std::vector<Sent>{{"PUT", kIngresses,
                                R"({"components":[],"local_auth_providers":[{"name":"b","users":{"a":"","b":"pw"}}],"x":{"y":[]}})"}}));
}

TEST(PrepareAuthProviders, MovesUsersIntoTheExtraKeyWithEmptyPasswordsAsNull) {
  vandrel::List<vandrel::AuthProvider> providers(3);
  // One empty and one set password in the same provider: the first has to become null while the
  // second keeps its value. The extra key "x" is there to show that moving the users does not
  // displace other extra keys.
  providers[0].SetUsers({{"a", ""}, {"b", "pw"}});
  providers[0].AdditionalProperties["x"] = 1;
  providers[1].SetName("no users");
  // An empty set of users is not the same as none: this provider keeps "users":{}, while the one
  // before it must not gain the key.
  providers[2].SetUsers({});
  PrepareAuthProvidersForResend(providers);
  // The typed field has to be empty after the move, although "users" is still in the text below:
  // it is now written from the extra keys, where null is possible.
  EXPECT_FALSE(providers[0].HasUsers());
  EXPECT_EQ(vandrel::ToJsonText(providers).value,
            R"([{"users":{"a":null,"b":"pw"},"x":1},{"name":"no users"},{"users":{}}])");
}

}  // namespace
