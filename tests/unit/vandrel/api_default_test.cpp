// The user and access-key operations on the wire, the failures a caller tells apart, and the
// request values' copy-on-set behaviour.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/client_on_fake.hpp"
#include "support/fake_platform.hpp"
#include "vandrel/client.hpp"

namespace {

using support::Answer;
using vandrel::ApiResponse;
using vandrel::Context;
using vandrel::GenericOpenAPIError;

// Builds the access key the tests send and compare. Secret and creation time are fixed, so a
// caller varies just the key and the active flag, and expected JSON can be written out as a
// literal.
vandrel::AccessKey Key(const std::string& key, bool active) {
  vandrel::AccessKey k;
  k.SetKey(key);
  k.SetSecret("s");
  k.SetActive(active);
  k.SetCreated(vandrel::Timestamp::Parse("2026-01-02T03:04:05Z").value);
  return k;
}

// The fixture shared by these tests. The fake platform, the client, its configuration and the
// context are inherited, and api() is a shortcut to the service under test.
class UserOperations : public support::ClientOnFake {
 protected:
  const vandrel::DefaultAPIService& api() const { return client->DefaultAPI; }
};

TEST_F(UserOperations, OnTheWire) {
  // The scripted time carries ".000Z" while Key() parses "05Z". The list case compares the two
  // with ==, so it also holds that both spellings read as the same instant.
  const std::string keyJson = R"({"active":true,"created":"2026-01-02T03:04:05.000Z","key":"k1","secret":"s"})";
  const std::string userJson = R"({"uid":"u1","name":"N"})";
  fake.Script("GET", "/v1/users/_/access-keys", Answer::Json(200, "[" + keyJson + "]"));
  fake.Script("POST", "/v1/users/_/access-keys", Answer::Json(201, keyJson));
  // Routes are scripted in their escaped form. The key "k/1" has to arrive as "k%2F1", one path
  // segment, or this answer is not the one found.
  fake.Script("GET", "/v1/users/_/access-keys/k%2F1", Answer::Json(200, keyJson));
  fake.Script("PUT", "/v1/users/_/access-keys/k1", Answer::Json(200, keyJson));
  fake.Script("DELETE", "/v1/users/_/access-keys/k1", Answer::Json(200, "{}"));
  fake.Script("GET", "/v1/users/_", Answer::Json(200, userJson));
  fake.Script("GET", "/v1/users/a%2Fb", Answer::Json(200, userJson));

  // One row per operation. The call returns an empty error on success and turns a wrong result
  // into an error of its own, so the loop below can judge operations with different result types
  // alike.
  struct Case {
    const char* name;
    std::function<vandrel::Error()> call;
    std::string method, target, body, contentType;
  } cases[] = {
      {"list keys",
       [&] {
         auto [keys, resp, err] = api().UsersAccessKeysGet(ctx).Execute();
         // Has to come before front(), which is undefined on an empty list. It also replaces
         // whatever error the call returned, so a failure here reads "not one key".
         if (!keys || keys->size() != 1) return vandrel::NewError("not one key");
         return keys->front() == Key("k1", true) ? err : vandrel::NewError("wrong key");
       },
       "GET", "/v1/users/_/access-keys", "", ""},
      {"new key",
       [&] {
         auto [key, resp, err] = api().UsersAccessKeysPost(ctx).Execute();
         // Creating a key answers 201, not 200, and the result is still decoded.
         EXPECT_EQ(resp->statusCode, 201);
         return key && key->GetKey() == "k1" ? err : vandrel::NewError("no key");
       },
       "POST", "/v1/users/_/access-keys", "", ""},
      {"one key, escaped",
       [&] {
         auto [key, resp, err] = api().UsersAccessKeysKeyGet(ctx, "k/1").Execute();
         return key && key->GetSecret() == "s" ? err : vandrel::NewError("no key");
       },
       "GET", "/v1/users/_/access-keys/k%2F1", "", ""},
      {"write key back",
       [&] { return api().UsersAccessKeysKeyPut(ctx, "k1").AccessKey(Key("k1", false)).Execute().err; }, "PUT",
       "/v1/users/_/access-keys/k1",
       R"({"active":false,"created":"2026-01-02T03:04:05Z","key":"k1","secret":"s"})"
       "\n",
       "application/json"},
      {"delete key", [&] { return api().UsersAccessKeysKeyDelete(ctx, "k1").Execute().err; }, "DELETE",
       "/v1/users/_/access-keys/k1", "", ""},
      {"signed-in user",
       [&] {
         auto [user, resp, err] = api().UsersGet(ctx).Execute();
         return user && user->GetUid() == "u1" ? err : vandrel::NewError("no user");
       },
       "GET", "/v1/users/_", "", ""},
      {"user by id",
       [&] {
         auto [user, resp, err] = api().UsersUserGet(ctx, "a/b").Execute();
         return user && user->GetName() == "N" ? err : vandrel::NewError("no user");
       },
       "GET", "/v1/users/a%2Fb", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vandrel::Error err = c.call();
    EXPECT_FALSE(err) << err.Message();
    // Read after the call, so that the request checked is the one this row has just sent.
    support::RecordedRequest r = fake.Last();
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, c.target);
    // Compared byte for byte. For the PUT that includes the alphabetical order of the properties
    // and the newline after the JSON; the other operations send no body.
    EXPECT_EQ(r.body, c.body);
    EXPECT_THAT(r.HeaderValues("Accept"), testing::ElementsAre("application/json"));
    // A request without a body must carry no Content-Type header at all, hence the empty list and
    // not a list holding an empty string.
    EXPECT_EQ(r.HeaderValues("Content-Type"),
              c.contentType.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.contentType});
  }
}

// How one path parameter is escaped. Letters, digits and "-_.~$&+:=@" stay as they are; the rest
// becomes percent-encoded UTF-8, so "é" turns into the two bytes %C3%A9. Three dots are an
// ordinary segment, and a value that looks like the placeholder "{user}" is escaped, not expanded
// again. An empty id is let through on this read and gives "/v1/users/".
TEST_F(UserOperations, PathSegments) {
  struct Case {
    std::string user, target;
  } cases[] = {
      {"", "/v1/users/"},
      {"a b;,?{}#%", "/v1/users/a%20b%3B%2C%3F%7B%7D%23%25"},
      {"-_.~$&+:=@", "/v1/users/-_.~$&+:=@"},
      {"é", "/v1/users/%C3%A9"},
      {"...", "/v1/users/..."},
      {"{user}", "/v1/users/%7Buser%7D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    // No route is scripted and the result is dropped, since only the recorded target matters here.
    api().UsersUserGet(ctx, c.user).Execute();
    EXPECT_EQ(fake.Last().target, c.target);
  }
}

// Under the usual URL rules "." and ".." are resolved away, so "/access-keys/.." would address the
// parent path; reads and writes both refuse them. An empty key would leave "/access-keys/" as the
// target, which the delete and the write refuse too.
TEST_F(UserOperations, DotSegmentsAndEmptyChangesAreRefusedBeforeSending) {
  struct Case {
    const char* name;
    std::function<vandrel::Error()> call;
    std::string error;
  } cases[] = {
      {"read of .", [&] { return api().UsersUserGet(ctx, ".").Execute().err; },
       "path parameter user must not be \".\""},
      {"read of ..", [&] { return api().UsersAccessKeysKeyGet(ctx, "..").Execute().err; },
       "path parameter key must not be \"..\""},
      {"delete of empty", [&] { return api().UsersAccessKeysKeyDelete(ctx, "").Execute().err; },
       "path parameter key must not be empty"},
      {"write of empty", [&] { return api().UsersAccessKeysKeyPut(ctx, "").AccessKey(Key("", true)).Execute().err; },
       "path parameter key must not be empty"},
      {"write of ..", [&] { return api().UsersAccessKeysKeyPut(ctx, "..").AccessKey(Key("k", true)).Execute().err; },
       "path parameter key must not be \"..\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vandrel::Error err = c.call();
    EXPECT_EQ(err.Message(), c.error);
    // The refusal is a plain error. A GenericOpenAPIError would suggest there is an answer body to
    // look at.
    EXPECT_EQ(err.As<GenericOpenAPIError>(), nullptr);
  }
  // Checked once after the loop, so it covers every row: none of the refused calls reached the
  // fake.
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(UserOperations, ErrorAnswers) {
  struct Case {
    const char* name;
    Answer answer;
    std::string message;
    // Whether the error carries a decoded ApiResponse. That holds for a JSON body with the
    // required messages and for an empty body. HTML, plain text, XML and a body without a content
    // type leave the model unset but keep the status text. JSON lacking messages also replaces the
    // status text with the decoding error.
    bool model;
  } cases[] = {
      {"envelope", Answer::Json(404, R"({"messages":[{"type":"error","message":"not found"}]})"), "404 Not Found",
       true},
      {"empty body", Answer{500, {}, "", {}, ""}, "500 Internal Server Error", true},
      {"a proxy's page", Answer{407, {{"Content-Type", "text/html"}}, "<p>log in</p>", {}, ""},
       "407 Proxy Authentication Required", false},
      {"a gateway's text", Answer{503, {{"Content-Type", "text/plain"}}, "down", {}, ""}, "503 Service Unavailable",
       false},
      {"no content type", Answer{502, {}, "<p>bad gateway</p>", {}, ""}, "502 Bad Gateway", false},
      {"xml", Answer{502, {{"Content-Type", "application/xml"}}, "<e/>", {}, ""}, "502 Bad Gateway", false},
      {"json without messages", Answer::Json(400, R"({"x":1})"), "no value given for required property messages",
       false},
      {"reason phrase of the server", Answer{403, {}, "", {}, "Go Away "}, "403 Go Away", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripted inside the loop because all rows share one route and differ only in the answer.
    fake.Script("GET", "/v1/users/_", c.answer);
    auto [user, resp, err] = api().UsersGet(ctx).Execute();
    EXPECT_FALSE(user);
    ASSERT_TRUE(resp);
    // The response comes back together with the error, its body unchanged, even where that body
    // could not be decoded.
    EXPECT_EQ(resp->body, c.answer.body);
    const auto* e = err.As<GenericOpenAPIError>();
    ASSERT_NE(e, nullptr) << err.Message();
    EXPECT_EQ(e->Error(), c.message);
    EXPECT_EQ(e->Body(), c.answer.body);
    // The pointer form of any_cast gives null for an empty or different model instead of throwing,
    // so both outcomes can be compared with the row's flag.
    const auto* envelope = std::any_cast<ApiResponse>(&e->Model());
    EXPECT_EQ(envelope != nullptr, c.model);
    if (envelope && !c.answer.body.empty()) {
      ASSERT_EQ(envelope->GetMessages().size(), 1u);
      EXPECT_EQ(envelope->GetMessages()[0].GetMessage(), "not found");
    } else if (envelope) {
      // An empty body yields a default ApiResponse, without messages, and not a missing model.
      EXPECT_EQ(*envelope, ApiResponse{});
    }
  }
}

// The header promises JSON and the body is not. The error then tells of the failed decoding
// instead of the status line; its wording is left open, and the status text alone would fail the
// test.
TEST_F(UserOperations, JsonErrorBodyThatIsNotJson) {
  fake.Script("GET", "/v1/users/_", Answer::Json(500, "oops"));
  auto [user, resp, err] = api().UsersGet(ctx).Execute();
  const auto* e = err.As<GenericOpenAPIError>();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->Error().empty());
  EXPECT_NE(e->Error(), "500 Internal Server Error");
  EXPECT_FALSE(e->Model().has_value());
}

TEST_F(UserOperations, SuccessAnswers) {
  fake.Script("GET", "/v1/users/_", Answer::Json(200, ""));
  auto [none, resp, err] = api().UsersGet(ctx).Execute();
  // A 200 with an empty body gives neither a user nor an error, so a caller has to check the user
  // even when err is empty.
  EXPECT_FALSE(none);
  EXPECT_FALSE(err) << err.Message();

  fake.Script("GET", "/v1/users/_", Answer::Json(200, R"({"name":"N"})"));
  auto [user, resp2, err2] = api().UsersGet(ctx).Execute();
  // A success status does not excuse a missing required property: the call fails with a typed
  // error that keeps the raw body, and no half-filled user is returned.
  EXPECT_FALSE(user);
  const auto* e = err2.As<GenericOpenAPIError>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Error(), "no value given for required property uid");
  EXPECT_EQ(e->Body(), R"({"name":"N"})");
  EXPECT_FALSE(e->Model().has_value());

  // An operation without a result does not look at the body.
  fake.Script("DELETE", "/v1/users/_/access-keys/k1", Answer{200, {{"Content-Type", "text/html"}}, "<p/>", {}, ""});
  EXPECT_FALSE(api().UsersAccessKeysKeyDelete(ctx, "k1").Execute().err);
}

// Executing the PUT without AccessKey() is caught before anything is sent, so there is no response
// either.
TEST_F(UserOperations, MissingBodyFailsPlainlyAndSendsNothing) {
  auto [resp, err] = api().UsersAccessKeysKeyPut(ctx, "k1").Execute();
  EXPECT_EQ(err.Message(), "accessKey is required and must be specified");
  EXPECT_EQ(err.As<GenericOpenAPIError>(), nullptr);
  EXPECT_FALSE(resp);
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(UserOperations, BaseAddressFailureComesFirst) {
  // An entry with an empty list is not the same as no entry. With no entry the operation uses the
  // general servers; here there is nothing at index 0 to choose. The request also lacks its body,
  // yet the address error is the one reported.
  cfg->OperationServers["DefaultAPIService.UsersAccessKeysKeyPut"] = {};
  auto [resp, err] = api().UsersAccessKeysKeyPut(ctx, "k1").Execute();
  const auto* e = err.As<GenericOpenAPIError>();
  ASSERT_NE(e, nullptr) << err.Message();
  EXPECT_EQ(e->Error(), "index 0 out of range -1");
  EXPECT_EQ(e->Body(), "");
  EXPECT_FALSE(resp);
}

TEST_F(UserOperations, OperationKeyChoosesTheBaseAddress) {
  // The entry is keyed by service and operation name. Base and path are joined as they stand, so
  // "/other/" plus "/users/_" keeps both slashes.
  cfg->OperationServers["DefaultAPIService.UsersGet"] = {{fake.Address() + "/other/", "", {}}};
  fake.Script("GET", "/other//users/_", Answer::Json(200, R"({"uid":"u","name":"n"})"));
  auto [user, resp, err] = api().UsersGet(ctx).Execute();
  EXPECT_FALSE(err) << err.Message();
  EXPECT_EQ(fake.Last().target, "/other//users/_");
  // Another operation of the same service is not touched by the entry and stays on "/v1".
  api().UsersUserGet(ctx, "u").Execute();
  EXPECT_EQ(fake.Last().target, "/v1/users/u");
}

TEST(UserOperationsTransport, NoAnswerIsAPlainError) {
  // Starting and stopping the platform yields a real local address on which it no longer answers,
  // so the call fails in transport.
  support::FakePlatform stopped;
  stopped.Start();
  std::string address = stopped.Address();
  stopped.Stop();
  auto cfg = vandrel::NewConfiguration();
  cfg->Servers = {{address + "/v1", "", {}}};
  auto client = vandrel::NewAPIClient(cfg);
  auto [user, resp, err] = client->DefaultAPI.UsersGet(Context()).Execute();
  EXPECT_TRUE(err);
  // This is how a caller tells "no answer" from "an answer that reports failure": the typed error
  // is absent, and so is the response.
  EXPECT_EQ(err.As<GenericOpenAPIError>(), nullptr);
  EXPECT_FALSE(resp);
  EXPECT_FALSE(user);
}

// AccessKey() leaves the request it is called on alone. All three requests are built before the
// first runs, so a setter that changed its own object would show: bare would have a body, or
// withKey would send false.
TEST_F(UserOperations, SettersReturnChangedCopies) {
  fake.Script("PUT", "/v1/users/_/access-keys/k1", Answer::Json(200, "{}"));
  auto bare = api().UsersAccessKeysKeyPut(ctx, "k1");
  auto withKey = bare.AccessKey(Key("k1", true));
  auto changed = withKey.AccessKey(Key("k1", false));
  EXPECT_EQ(bare.Execute().err.Message(), "accessKey is required and must be specified");
  EXPECT_FALSE(withKey.Execute().err);
  EXPECT_THAT(fake.Last().body, testing::HasSubstr("\"active\":true"));
  EXPECT_FALSE(changed.Execute().err);
  EXPECT_THAT(fake.Last().body, testing::HasSubstr("\"active\":false"));
}

// A query flag piece, on an operation of the pipeline service declared the way its table does.
inline constexpr vandrel::OperationSpec kStagesGet{"PipelineProjectsProjectStagesGet", "GET",
                                                   "/pipeline/projects/{project}/stages"};
using StagesGet =
    vandrel::ApiRequest<vandrel::PipelineAPIService, kStagesGet, vandrel::List<vandrel::User>, vandrel::ArchivedFlag>;

// The flag goes out even when it was never set, as archived=false, and setting it on a copy leaves
// the first request at false. The route is scripted without the query, which the fake does not
// need for the match.
TEST_F(UserOperations, FlagIsAlwaysSentAndKeyedByService) {
  fake.Script("GET", "/v1/pipeline/projects/a%20b%2Fc/stages", Answer::Json(200, "[]"));
  StagesGet request(ctx, &client->PipelineAPI, {"a b/c"});
  auto archived = request.Archived(true);
  EXPECT_FALSE(request.Execute().err);
  EXPECT_EQ(fake.Last().target, "/v1/pipeline/projects/a%20b%2Fc/stages?archived=false");
  EXPECT_FALSE(archived.Execute().err);
  EXPECT_EQ(fake.Last().target, "/v1/pipeline/projects/a%20b%2Fc/stages?archived=true");

  // The same request object succeeded above, so the servers are looked up at each Execute(), not
  // when the request is built. The key begins with this service's name, not DefaultAPIService.
  cfg->OperationServers["PipelineAPIService.PipelineProjectsProjectStagesGet"] = {};
  EXPECT_EQ(request.Execute().err.Message(), "index 0 out of range -1");
}

}  // namespace
