// The project, member, key and stage tools: what each sends, what it returns, what it refuses.

#include <gtest/gtest.h>

#include "tool_session.hpp"

namespace {

using mcp_test::Text;
using nlohmann::json;
using support::Answer;

// Adds a look at the registered input schemas to the shared session; the tests otherwise go
// through Call and compare what reached the fake platform with what came back.
class ProjectToolsTest : public mcp_test::ToolSession {
 protected:
  // at() throws for a name that is not registered, so a misspelt tool fails the test instead of
  // giving an empty schema.
  const mcp::Schema& Schema(const std::string& tool) { return server->Tools().at(tool).inputSchema; }
};

// `x_extra` is there to show that keys beyond the usual ones survive the trip to the client.
constexpr const char* kProject = R"({"name":"shop","repo_url":"git@x:shop.git","status":"active","x_extra":1})";
constexpr const char* kProjects = R"([{"name":"shop","repo_url":"git@x:shop.git","status":"active"}])";
constexpr const char* kStage = R"({"name":"dev","type":"dev","status":"active"})";
constexpr const char* kStages = R"([{"name":"dev","type":"dev","status":"active"}])";
// The middle message is empty and must be skipped when the texts are joined: the expected result
// is "a; c", not "a; ; c".
constexpr const char* kEnvelope404 = R"({"messages":[{"type":"error","message":"a"},{"type":"error","message":""},{"type":"error","message":"c"}]})";

TEST_F(ProjectToolsTest, SchemasCarryTheFieldTablesAndRefuseWhatTheyLack) {
  json create = Schema("vandrel_create_project");
  // Two plain strings in braces make a JSON array here, not an object with one key.
  EXPECT_EQ(create["required"], json({"project", "repo_url"}));
  // Null is allowed by the schema itself, so a client may send it; the update test below shows
  // that it then counts as not given.
  EXPECT_EQ(create["properties"]["display_name"]["type"], json({"null", "string"}));
  EXPECT_EQ(create["additionalProperties"], false);
  EXPECT_EQ(Schema("vandrel_list_project_members")["properties"]["project"]["description"],
            "name of the project to retrieve");
  EXPECT_EQ(Schema("vandrel_delete_stage")["properties"]["stage"]["description"], "name of the stage to retrieve");
  EXPECT_EQ(Schema("vandrel_update_stage")["required"], json({"project", "stage"}));
  // With no mandatory argument the key is left out altogether, not written as an empty array.
  EXPECT_FALSE(Schema("vandrel_list_projects").contains("required"));

  // The first call breaks a type, since repo_url does not accept null as display_name does; the
  // second brings a key the schema does not list. Only the prefix is fixed, as the rest names the
  // particular violation.
  for (const char* arguments : {R"({"project":"shop","repo_url":null})", R"({"project":"shop","owner":true})"}) {
    EXPECT_EQ(ErrorText(Call("vandrel_update_project", arguments)).rfind("validating \"arguments\": ", 0), 0u)
        << arguments;
  }
  // Both calls must be refused before the tool contacts the platform, not after a first read.
  EXPECT_TRUE(fake.Requests().empty());
}

// Each tool's path, query and body on the wire, and the output key that holds the answer as sent.
TEST_F(ProjectToolsTest, PlainToolsSendTheirRequestAndWrapTheAnswer) {
  // `path` is also the route the answer is scripted on, so it holds no query. A null `errorPrefix`
  // skips the failing round for that case.
  struct Case {
    const char* tool;
    const char* arguments;
    const char* method;
    const char* path;
    const char* query;
    const char* body;  // what the tool sends; nullptr: none
    const char* answer;
    const char* key;
    const char* errorPrefix;
  };
  // The first case shows two defaults: flags that are not given are still sent as false, and an
  // empty listing comes back as [] under its key.
  const Case cases[] = {
      {"vandrel_list_projects", "{}", "GET", "/v1/pipeline/projects", "all=false&archived=false", nullptr,
       "[]", "projects", "failed to list projects: "},
      {"vandrel_list_projects", R"({"all":true,"archived":true})", "GET", "/v1/pipeline/projects",
       "all=true&archived=true", nullptr, kProjects, "projects", nullptr},
      {"vandrel_get_project", R"({"project":"shop"})", "GET", "/v1/pipeline/projects/shop", "", nullptr, kProject,
       "project", "failed to get project: "},
      {"vandrel_delete_project", R"({"project":"shop"})", "DELETE", "/v1/pipeline/projects/shop", "", nullptr,
       kProject, "project", "failed to delete project: "},
      {"vandrel_list_project_members", R"({"project":"shop"})", "GET", "/v1/pipeline/projects/shop/members", "",
       nullptr, R"([{"user":"u1","roles":["admin"]}])", "members", "failed to list project members: "},
      {"vandrel_create_ssh_key", R"({"project":"shop"})", "POST", "/v1/pipeline/projects/shop/keys/ssh", "", nullptr,
       R"({"public_key":"ssh-ed25519 AAA","fingerprint":"SHA256:x"})", "ssh_key", nullptr},
      {"vandrel_get_ssh_key", R"({"project":"shop"})", "GET", "/v1/pipeline/projects/shop/keys/ssh", "", nullptr,
       R"({"public_key":"ssh-ed25519 AAA"})", "ssh_key", "failed to get SSH key: "},
      {"vandrel_list_stages", R"({"project":"shop","archived":true})", "GET", "/v1/pipeline/projects/shop/stages",
       "archived=true", nullptr, kStages, "stages", "failed to list stages: "},
      {"vandrel_get_stage", R"({"project":"shop","stage":"dev"})", "GET", "/v1/pipeline/projects/shop/stages/dev",
       "", nullptr, kStage, "stage", "failed to get stage: "},
      {"vandrel_delete_stage", R"({"project":"shop","stage":"dev"})", "DELETE",
       "/v1/pipeline/projects/shop/stages/dev", "", nullptr, kStage, "stage", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    fake.Script(c.method, c.path, Answer::Json(200, c.answer));
    // The fake keeps the requests of earlier cases, so the count is taken first and the call must
    // add exactly one.
    std::size_t before = fake.Requests().size();
    json result = Call(c.tool, c.arguments);
    // The whole object is compared, so nothing may stand beside the one key, and the answer under
    // it must be unchanged.
    EXPECT_EQ(Structured(result), json({{c.key, json::parse(c.answer)}}));
    ASSERT_EQ(fake.Requests().size(), before + 1);
    support::RecordedRequest sent = fake.Last();
    EXPECT_EQ(sent.method, c.method);
    // The '?' is added only when there is a query, so a tool without one must not send a bare '?'
    // at the end.
    EXPECT_EQ(sent.target, std::string(c.path) + (*c.query ? "?" : "") + c.query);
    if (c.body) {
      EXPECT_EQ(json::parse(sent.body), json::parse(c.body));
    }
    if (!c.errorPrefix) continue;
    // The same call again, now with a refusal on the same route: get_project, for instance, must
    // give "failed to get project: a; c".
    fake.Script(c.method, c.path, Answer::Json(404, kEnvelope404));
    EXPECT_EQ(ErrorText(Call(c.tool, c.arguments)), std::string(c.errorPrefix) + "a; c");
  }
}

TEST_F(ProjectToolsTest, AnswersReachTheClientWithTheirExtraKeysAndEscapedMarkup) {
  fake.Script("GET", "/v1/pipeline/projects/shop",
              Answer::Json(200, R"({"name":"shop","repo_url":"r","status":"active","display_name":"a<b>&c","x_extra":1})"));
  json result = Call("vandrel_get_project", R"({"project":"shop"})");
  EXPECT_EQ(Structured(result)["project"]["x_extra"], 1);
  EXPECT_NE(result["content"][0]["text"].get<std::string>().find(R"(a\u003cb\u003e\u0026c)"), std::string::npos);

  // A body that is not the JSON envelope has no message to quote, so the status line takes its
  // place and the HTML is not passed on.
  fake.Script("GET", "/v1/pipeline/projects/shop/stages/dev", Answer::Json(404, "<html>nope</html>"));
  EXPECT_EQ(ErrorText(Call("vandrel_get_stage", R"({"project":"shop","stage":"dev"})")),
            "failed to get stage: 404 Not Found");
  // This 200 has no `type`, which a stage must have. The tool reports an error instead of
  // returning the incomplete stage.
  fake.Script("GET", "/v1/pipeline/projects/shop/stages/dev", Answer::Json(200, R"({"name":"dev","status":"x"})"));
  std::string text = ErrorText(Call("vandrel_get_stage", R"({"project":"shop","stage":"dev"})"));
  EXPECT_EQ(text.rfind("failed to get stage: ", 0), 0u) << text;
  EXPECT_NE(text.find("no value given for required property"), std::string::npos) << text;
}

// display_name and outpost_uri: absent when not given, present when given, even as "".
TEST_F(ProjectToolsTest, NullableTextsTellAbsentNullAndEmptyApart) {
  // An update reads the project first and fills what the caller left out from it, so "Old" and
  // "old" mark values that come from this read.
  fake.Script("GET", "/v1/pipeline/projects/shop",
              Answer::Json(200, R"({"name":"shop","repo_url":"old","status":"active","display_name":"Old"})"));
  fake.Script("PUT", "/v1/pipeline/projects/shop", Answer::Json(200, kProject));
  struct Case {
    const char* arguments;
    const char* body;
  };
  // The first case sends only a name, so repo_url "old" is taken from the read. The empty string
  // in the second replaces "Old", while the null in the third counts as not given and keeps it.
  const Case updates[] = {
      {R"({"project":"shop","display_name":"New"})", R"({"display_name":"New","repo_url":"old"})"},
      {R"({"project":"shop","display_name":""})", R"({"display_name":"","repo_url":"old"})"},
      {R"({"project":"shop","display_name":null,"repo_url":"new"})",
       R"({"display_name":"Old","repo_url":"new"})"},
  };
  for (const Case& c : updates) {
    // The tool returns the platform's answer to the PUT, not the body it sent; the two differ
    // here, so a mix-up would show.
    EXPECT_EQ(Structured(Call("vandrel_update_project", c.arguments))["project"], json::parse(kProject));
    EXPECT_EQ(fake.Last().method, "PUT");
    EXPECT_EQ(json::parse(fake.Last().body), json::parse(c.body)) << c.arguments;
  }

  // For a create, the 404 is the good case: it says that the name is free and lets the PUT follow.
  fake.Script("GET", "/v1/pipeline/projects/new", Answer::Json(404, "{}"));
  fake.Script("PUT", "/v1/pipeline/projects/new", Answer::Json(200, kProject));
  Call("vandrel_create_project", R"({"project":"new","repo_url":"r"})");
  // display_name was not given and there is no earlier project to take it from, so the key is
  // absent, not null.
  EXPECT_EQ(json::parse(fake.Last().body), json::parse(R"({"repo_url":"r"})"));

  fake.Script("GET", "/v1/pipeline/projects/shop/stages/qa", Answer::Json(404, "{}"));
  fake.Script("PUT", "/v1/pipeline/projects/shop/stages/qa", Answer::Json(200, kStage));
  EXPECT_EQ(Structured(Call("vandrel_create_stage", R"({"project":"shop","stage":"qa","type":"qa"})"))["stage"],
            json::parse(kStage));
  EXPECT_EQ(json::parse(fake.Last().body), json::parse(R"({"type":"qa"})"));

  fake.Script("GET", "/v1/pipeline/projects/shop/stages/dev",
              Answer::Json(200, R"({"name":"dev","type":"dev","status":"active","outpost_uri":"wss://o","display_name":"D"})"));
  fake.Script("PUT", "/v1/pipeline/projects/shop/stages/dev", Answer::Json(200, kStage));
  Call("vandrel_update_stage", R"({"project":"shop","stage":"dev","type":"","outpost_uri":""})");
  EXPECT_EQ(json::parse(fake.Last().body),
            json({{"display_name", "D"}, {"outpost_uri", ""}, {"type", "dev"}}));
}

TEST_F(ProjectToolsTest, OperationErrorsComeBackAsTheToolsErrorAndNothingIsWritten) {
  // The read now finds the project, so the create stops there; no PUT is scripted because none may
  // be sent.
  fake.Script("GET", "/v1/pipeline/projects/shop", Answer::Json(200, kProject));
  EXPECT_EQ(ErrorText(Call("vandrel_create_project", R"({"project":"shop","repo_url":"r"})")),
            R"(project "shop" already exists)");
  // An empty listing holds no archived project "x", so there is nothing to restore.
  fake.Script("GET", "/v1/pipeline/projects", Answer::Json(200, "[]"));
  EXPECT_EQ(ErrorText(Call("vandrel_restore_project", R"({"project":"x"})")),
            R"(project "x" is not archived or does not exist)");
  // The error lacks the "validating" prefix: an empty name passes the schema, which asks only for
  // a string, and is refused by the operation itself.
  EXPECT_EQ(ErrorText(Call("vandrel_orient_project", R"({"project":""})")), "project is required");
  // Covers the calls above together: they may read, but a single PUT, POST or DELETE fails the
  // test.
  for (const auto& request : fake.Requests()) EXPECT_EQ(request.method, "GET") << request.target;
}

TEST_F(ProjectToolsTest, MembersGetTheirRolesAndTheAnswersStatus) {
  // Both answers have no body, so the result has to be built from the status, and a 204 must not
  // fail for want of JSON.
  fake.Script("PUT", "/v1/pipeline/projects/shop/members/u1", Answer{200, {}, "", {}, ""});
  fake.Script("DELETE", "/v1/pipeline/projects/shop/members/u1", Answer{204, {}, "", {}, ""});
  struct Case {
    const char* tool;
    const char* arguments;
    const char* body;
    const char* result;
  };
  // "admin" is sent in either case; `owner` adds a second role and does not replace the first.
  const Case cases[] = {
      {"vandrel_add_project_member", R"({"project":"shop","user":"u1"})", R"({"roles":["admin"]})",
       R"({"result":{"status":"200 OK","status_code":200}})"},
      {"vandrel_add_project_member", R"({"project":"shop","user":"u1","owner":true})",
       R"({"roles":["admin","owner"]})", R"({"result":{"status":"200 OK","status_code":200}})"},
      {"vandrel_remove_project_member", R"({"project":"shop","user":"u1"})", "",
       R"({"result":{"status":"204 No Content","status_code":204}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Structured(Call(c.tool, c.arguments)), json::parse(c.result)) << c.tool;
    // An empty `body` means that the request carries none. It is compared as text, since an empty
    // string does not parse as JSON.
    if (*c.body) EXPECT_EQ(json::parse(fake.Last().body), json::parse(c.body)) << c.tool;
    else EXPECT_EQ(fake.Last().body, "") << c.tool;
  }
}

TEST_F(ProjectToolsTest, ThePatTokenGoesOnlyIntoTheRequest) {
  fake.Script("PUT", "/v1/pipeline/projects/shop/keys/pat", Answer{200, {}, "", {}, ""});
  json result = Call("vandrel_set_pat", R"({"project":"shop","name":"n","token":"T0KEN"})");
  EXPECT_EQ(Structured(result), json::parse(R"({"result":{"status":"200 OK","status_code":200}})"));
  EXPECT_EQ(json::parse(fake.Last().body), json::parse(R"({"name":"n","token":"T0KEN"})"));
  // The whole reply is searched as text, so the token may appear neither in the structured result
  // nor in the text content.
  EXPECT_EQ(Text(result).find("T0KEN"), std::string::npos);

  // The failing path is checked as well, because an error that quoted the request would give the
  // token away.
  fake.Script("PUT", "/v1/pipeline/projects/shop/keys/pat", Answer::Json(400, R"({"messages":[{"type":"error","message":"bad"}]})"));
  EXPECT_EQ(ErrorText(Call("vandrel_set_pat", R"({"project":"shop","name":"n","token":"T0KEN"})")).find("T0KEN"),
            std::string::npos);
}

TEST_F(ProjectToolsTest, OrientWrapsTheAggregateWithPerStageErrors) {
  fake.Script("GET", "/v1/pipeline/projects/shop", Answer::Json(200, kProject));
  fake.Script("GET", "/v1/pipeline/projects/shop/stages", Answer::Json(200, kStages));
  // One of the stage's two lookups fails and the other succeeds, to show that a failure is noted
  // on its stage and does not end the whole call.
  fake.Script("GET", "/v1/pipeline/projects/shop/stages/dev/components",
              Answer::Json(500, R"({"messages":[{"type":"error","message":"nope"}]})"));
  fake.Script("GET", "/v1/pipeline/projects/shop/stages/dev/current-release",
              Answer::Json(200, R"({"name":"r1","build":{"name":"b1"}})"));
  json result = Structured(Call("vandrel_orient_project", R"({"project":"shop"})"))["result"];
  EXPECT_EQ(result["project"], json::parse(kProject));
  // ASSERT, since the lines below index the first stage.
  ASSERT_EQ(result["stages"].size(), 1u);
  // The entry is built in layers: the step's label, the operation's own prefix, then the
  // platform's message "nope".
  EXPECT_EQ(result["stages"][0]["errors"], json({"list_components: failed to list components: nope"}));
  // The part that failed is left out, not set to null or an empty list, so a client can tell it
  // from a stage without components.
  EXPECT_FALSE(result["stages"][0].contains("components"));
  EXPECT_EQ(result["stages"][0]["current_release"]["name"], "r1");
  // The only stage listed is active, and the key is then missing, not an empty array.
  EXPECT_FALSE(result.contains("archived_stages"));
}

}  // namespace
