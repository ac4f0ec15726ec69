// The stage configuration tools: what each sends, what it returns, what it refuses before sending.

#include <gtest/gtest.h>

#include "tool_session.hpp"

namespace {

using nlohmann::json;
using support::Answer;

// The path is built from the same project, stage and config that the arguments below name. Change
// one and the other must follow, or the scripted answers no longer match the requests.
const std::string kConfig = "/v1/pipeline/projects/p/stages/s/configs/c";
constexpr const char* kKey = R"("project":"p","stage":"s","config":"c")";
const Answer kNoContent{204, {}, "", {}, ""};

// Adds shortcuts to the tool session: the tests script answers on its fake platform, call a tool
// by name with JSON arguments, then look at the tool's result and at the requests the fake
// recorded.
class ConfigToolsTest : public mcp_test::ToolSession {
 protected:
  // The lookup with at() throws for a tool that is not registered, so a misspelt name fails the
  // test at once.
  const mcp::Schema& Schema(const std::string& tool) { return server->Tools().at(tool).inputSchema; }
  // The arguments with the configuration's key in front of `rest`.
  static std::string Args(const std::string& rest = "") {
    // `rest` holds bare members without braces or a leading comma: "keys":["A"] gives
    // {"project":"p","stage":"s","config":"c","keys":["A"]}. When it is empty the separating comma
    // is left out too, since a trailing one would be invalid JSON.
    return std::string("{") + kKey + (rest.empty() ? "" : ",") + rest + "}";
  }
  static json Body(const support::RecordedRequest& request) { return json::parse(request.body); }
};

TEST_F(ConfigToolsTest, NestedSchemasRefuseWhatTheirRecordsLack) {
  json data = Schema("vandrel_set_config_data")["properties"]["data"]["items"];
  EXPECT_EQ(data["type"], "object");
  EXPECT_EQ(data["required"], json({"key"}));
  EXPECT_EQ(data["additionalProperties"], false);
  json ingresses = Schema("vandrel_set_config_ingresses")["properties"];
  EXPECT_EQ(ingresses["local_auth_providers"]["items"]["properties"]["users"],
            json::parse(R"({"type":"object","additionalProperties":{"type":"string"},"description":)"
                        R"("required when type=basic_auth: username to password map; these are secrets"})"));
  EXPECT_EQ(ingresses["local_auth_providers"]["items"]["required"], json({"name", "type"}));
  json port = ingresses["components"]["items"]["properties"]["ingresses"]["items"]["properties"]["port"];
  // The port may be null or an integer within the signed 32-bit range, so 2147483648 in the last
  // argument set below is one too many.
  EXPECT_EQ(port["type"], json({"null", "integer"}));
  EXPECT_EQ(port["minimum"], -2147483648LL);
  EXPECT_EQ(port["maximum"], 2147483647);

  // In order: a misspelt field next to a valid key, an entry without its key, a null password
  // where the schema wants a string, and a port past its maximum.
  for (const std::string& arguments :
       {Args(R"("data":[{"key":"a","val":"x"}])"), Args(R"("data":[{"value":"x"}])"),
        Args(R"("local_auth_providers":[{"name":"a","type":"basic_auth","users":{"u":null}}])"),
        Args(R"("components":[{"name":"w","ingresses":[{"port":2147483648}]}])")}) {
    // The tool is picked by searching the arguments for "data". None of the ingress arguments may
    // contain that text, or they would go to the wrong tool.
    const char* tool = arguments.find("data") != std::string::npos ? "vandrel_set_config_data" : "vandrel_set_config_ingresses";
    EXPECT_EQ(ErrorText(Call(tool, arguments)).rfind("validating \"arguments\": ", 0), 0u) << arguments;
  }
  // Schema validation comes before the handler's work, so none of the refused calls reached the
  // platform.
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(ConfigToolsTest, SetConfigDataSendsEachValueAsCanonicalBase64) {
  // Scripted once, this answer serves each call in the test.
  fake.Script("PATCH", kConfig + "/data", kNoContent);
  struct Case {
    const char* entry;
    const char* sent;
  };
  // An empty value beside value_base64 counts as not given, so the pair is no conflict. An entry
  // with neither is sent with an empty value, not without one; the removal tool sends entries
  // without a value.
  const Case cases[] = {
      {R"({"key":"A","value":"abc"})", R"({"key":"A","value":"YWJj"})"},
      {R"({"key":"A","value_base64":"YWJj"})", R"({"key":"A","value":"YWJj"})"},
      {R"({"key":"A","value_base64":"YWJj\n"})", R"({"key":"A","value":"YWJj"})"},
      {R"({"key":"A","value":"","value_base64":"YWJj"})", R"({"key":"A","value":"YWJj"})"},
      {R"({"key":"A"})", R"({"key":"A","value":""})"},
  };
  for (const Case& c : cases) {
    json result = Call("vandrel_set_config_data", Args(std::string(R"("data":[)") + c.entry + "]"));
    EXPECT_EQ(Structured(result), json::parse(R"({"result":{"status":"204 No Content","status_code":204}})"));
    EXPECT_EQ(fake.Last().target, kConfig + "/data");
    EXPECT_EQ(Body(fake.Last()), json::array({json::parse(c.sent)})) << c.entry;
  }

  // Entries go out in the order given: B stays ahead of A, though a map keyed by name would swap
  // them.
  Call("vandrel_set_config_data", Args(R"("data":[{"key":"B","value":"x"},{"key":"A","value_base64":"YQ=="}])"));
  EXPECT_EQ(Body(fake.Last()), json::parse(R"([{"key":"B","value":"eA=="},{"key":"A","value":"YQ=="}])"));
}

TEST_F(ConfigToolsTest, SetConfigDataRefusesABadEntryBeforeSendingAny) {
  struct Case {
    const char* data;
    const char* error;
  };
  // In the second row the bad entry stands between two good ones, and even so the first is not
  // sent: the whole list is converted before the request. The empty list and null both get past
  // the schema and are turned down by the tool with the same message.
  const Case cases[] = {
      {R"([{"key":"A","value_base64":"YWJ"}])",
       R"(config-data "A" value_base64 is not valid base64: illegal base64 data at input byte 0)"},
      {R"([{"key":"ok","value":"x"},{"key":"A","value":"x","value_base64":"YWJj"},{"key":"later","value":"y"}])",
       R"(config-data "A" must use either value or value_base64, not both)"},
      {"[]", "at least one config-data entry is required"},
      {"null", "at least one config-data entry is required"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorText(Call("vandrel_set_config_data", Args(std::string(R"("data":)") + c.data))), c.error);
  }
  EXPECT_TRUE(fake.Requests().empty());
}

// A 404 to the PATCH makes the tool send the same body to the same path as a PUT, and the result
// reports the status of the PUT, here 200.
TEST_F(ConfigToolsTest, SetConfigDataWritesTheListWholeWhereThePlatformHasNoPartialUpdate) {
  fake.Script("PATCH", kConfig + "/data", Answer::Json(404, "{}"));
  fake.Script("PUT", kConfig + "/data", Answer{200, {}, "", {}, ""});
  json result = Call("vandrel_set_config_data", Args(R"("data":[{"key":"A","value":"abc"}])"));
  EXPECT_EQ(Structured(result), json::parse(R"({"result":{"status":"200 OK","status_code":200}})"));
  std::vector<support::RecordedRequest> sent = fake.Requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].method, "PUT");
  EXPECT_EQ(sent[1].target, sent[0].target);
  EXPECT_EQ(sent[1].body, sent[0].body);

  // Clears the recorded requests so that the count below covers this call alone. A 400 is a real
  // refusal: its message is passed on behind the tool's own prefix and no PUT follows.
  fake.Reset();
  fake.Script("PATCH", kConfig + "/data", Answer::Json(400, R"({"messages":[{"type":"error","message":"bad"}]})"));
  EXPECT_EQ(ErrorText(Call("vandrel_set_config_data", Args(R"("data":[{"key":"A","value":"abc"}])"))),
            "failed to set config data: bad");
  EXPECT_EQ(fake.Requests().size(), 1u);
}

// Removal uses the same PATCH route as setting data. An entry with a key and no value asks for its
// removal, so a value member, even an empty one, must not slip into these bodies.
TEST_F(ConfigToolsTest, RemoveConfigDataSendsTheKeysAlone) {
  fake.Script("PATCH", kConfig + "/data", kNoContent);
  Call("vandrel_remove_config_data", Args(R"("keys":["A","B"])"));
  EXPECT_EQ(fake.Last().method, "PATCH");
  EXPECT_EQ(Body(fake.Last()), json::parse(R"([{"key":"A"},{"key":"B"}])"));
  // The requests are not reset here, so the refusal of an empty key list is shown by the count
  // staying as it was.
  std::size_t before = fake.Requests().size();
  EXPECT_EQ(ErrorText(Call("vandrel_remove_config_data", Args(R"("keys":[])"))),
            "at least one config-data key is required");
  EXPECT_EQ(fake.Requests().size(), before);
}

TEST_F(ConfigToolsTest, ListConfigDataDecodesValuesOnlyWhenAsked) {
  // The fake sends the values whatever the query says. The first call therefore shows that the
  // tool itself drops them when they were not asked for, besides sending values=false.
  fake.Script("GET", kConfig + "/data",
              Answer::Json(200, R"([{"key":"T","value":"YWJj"},{"key":"B","value":"/wA="},{"key":"E","value":""},)"
                                R"({"key":"N"}])"));
  EXPECT_EQ(Structured(Call("vandrel_list_config_data", Args())),
            json::parse(R"({"data":[{"key":"T"},{"key":"B"},{"key":"E"},{"key":"N"}]})"));
  EXPECT_EQ(fake.Last().target, kConfig + "/data?values=false");

  // Now the values are decoded: T becomes text, B stays base64 with the binary flag, E is an empty
  // text, and N, which has no stored value, shows its key alone.
  EXPECT_EQ(Structured(Call("vandrel_list_config_data", Args(R"("with_values":true)"))),
            json::parse(R"({"data":[{"key":"T","value":"abc"},{"key":"B","value_base64":"/wA=","binary":true},)"
                        R"({"key":"E","value":""},{"key":"N"}]})"));
  EXPECT_EQ(fake.Last().target, kConfig + "/data?values=true");

  // Scripting the same route again replaces the earlier answer. One undecodable value fails the
  // whole listing, even though T could be decoded.
  fake.Script("GET", kConfig + "/data", Answer::Json(200, R"([{"key":"T","value":"YWJj"},{"key":"K","value":"%%%"}])"));
  EXPECT_EQ(ErrorText(Call("vandrel_list_config_data", Args(R"("with_values":true)"))),
            R"(config-data "K" value is not valid base64: illegal base64 data at input byte 0)");
}

TEST_F(ConfigToolsTest, IdentitiesAreReadChangedAndWrittenBackWhole) {
  // The read gives this same list in each case, whatever was written before, so the cases don't
  // build on one another.
  fake.Script("GET", kConfig + "/identities", Answer::Json(200, R"([{"identity":"a","aws":{"role-arn":"x"},"x":1}])"));
  fake.Script("PUT", kConfig + "/identities", kNoContent);
  struct Case {
    const char* tool;
    const char* rest;
    const char* put;
  };
  // Adding a known identity replaces its entry whole: "a" loses both its aws part and the field x.
  // Adding a new one appends it and writes "a" back with x intact, so fields the tool has no use
  // for survive. Removal goes by the identity alone and ignores the cloud value given with it.
  const Case cases[] = {
      {"vandrel_add_config_identity", R"("identity":"a","azure_client_id":"c")", R"([{"azure":{"client-id":"c"},"identity":"a"}])"},
      {"vandrel_add_config_identity", R"("identity":"b","gcp_service_account":"g@x")",
       R"([{"identity":"a","aws":{"role-arn":"x"},"x":1},{"identity":"b","gcp":{"service-account":"g@x"}}])"},
      {"vandrel_remove_config_identity", R"("identity":"a","aws_role_arn":"ignored")", "[]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Structured(Call(c.tool, Args(c.rest))),
              json::parse(R"({"result":{"status":"204 No Content","status_code":204}})"));
    // The last request is the write; the read came before it.
    EXPECT_EQ(fake.Last().method, "PUT");
    EXPECT_EQ(Body(fake.Last()), json::parse(c.put)) << c.rest;
  }

  fake.Reset();
  fake.Script("GET", kConfig + "/identities", Answer::Json(200, R"([{"identity":"a"}])"));
  EXPECT_EQ(ErrorText(Call("vandrel_add_config_identity", Args(R"("identity":"a")"))),
            "at least one cloud identity value is required");
  EXPECT_EQ(ErrorText(Call("vandrel_remove_config_identity", Args(R"("identity":"z")"))),
            R"(config identity "z" does not exist)");
  // Neither refusal may lead to a write. Reads are allowed, as the tool can't tell that "z" is
  // missing without fetching the list.
  for (const auto& request : fake.Requests()) EXPECT_EQ(request.method, "GET");
}

TEST_F(ConfigToolsTest, SetConfigIngressesSendsOnlyWhatWasGiven) {
  fake.Script("PUT", kConfig + "/ingresses", kNoContent);
  struct Case {
    const char* rest;
    const char* put;
  };
  // Empty and null lists are left out of the body, so a call that gives nothing else sends {}. The
  // first row sets no more than two fields of the ingress, and just those two are sent.
  const Case cases[] = {
      {R"("components":[{"name":"web","ingresses":[{"port":8080,"host":"h"}]}],)"
       R"("local_auth_providers":[{"name":"auth","type":"basic_auth","users":{"u":"p"}}])",
       R"({"components":[{"ingresses":[{"host":"h","port":8080}],"name":"web"}],)"
       R"("local_auth_providers":[{"name":"auth","type":"basic_auth","users":{"u":"p"}}]})"},
      {R"("components":[])", "{}"},
      {R"("components":null,"local_auth_providers":[])", "{}"},
      // What vandrel_get_config_ingresses showed, merged and sent back, keeps the stored password.
      {R"("local_auth_providers":[{"name":"auth","type":"basic_auth","users":{"old":"","new":"pw"}}])",
       R"({"local_auth_providers":[{"name":"auth","type":"basic_auth","users":{"old":null,"new":"pw"}}]})"},
  };
  for (const Case& c : cases) {
    json result = Call("vandrel_set_config_ingresses", Args(c.rest));
    EXPECT_EQ(Structured(result), json::parse(R"({"result":{"status":"204 No Content","status_code":204}})"));
    EXPECT_EQ(fake.Last().method, "PUT");
    EXPECT_EQ(Body(fake.Last()), json::parse(c.put)) << c.rest;
  }
}

// The tool reads the configuration, takes out the named component and writes the remainder. The
// null password of "a" and the unknown field x must come back unchanged, since the PUT carries the
// provider list along with the components.
TEST_F(ConfigToolsTest, RemoveConfigIngressWritesBackTheRestAsRead) {
  fake.Script("GET", kConfig + "/ingresses",
              Answer::Json(200, R"({"components":[{"name":"web"},{"name":"api","ingresses":[{"port":1}]}],)"
                                R"("local_auth_providers":[{"name":"auth","type":"basic_auth","users":{"a":null,"b":"pw"},"x":1}]})"));
  fake.Script("PUT", kConfig + "/ingresses", kNoContent);
  Call("vandrel_remove_config_ingress", Args(R"("component":"web")"));
  EXPECT_EQ(fake.Last().method, "PUT");
  EXPECT_EQ(Body(fake.Last()),
            json::parse(R"({"components":[{"name":"api","ingresses":[{"port":1}]}],)"
                        R"("local_auth_providers":[{"name":"auth","type":"basic_auth","users":{"a":null,"b":"pw"},"x":1}]})"));

  fake.Reset();
  // A 404 on the read is treated as a configuration without components, so the error names the
  // component and not the failed request.
  fake.Script("GET", kConfig + "/ingresses", Answer::Json(404, "{}"));
  EXPECT_EQ(ErrorText(Call("vandrel_remove_config_ingress", Args(R"("component":"web")"))),
            R"(ingress component "web" does not exist)");
  EXPECT_EQ(ErrorText(Call("vandrel_remove_config_ingress", Args(R"("component":"")"))), "a component name is required");
  // The one request is the read of the first call. The empty component name was refused before
  // anything was sent.
  EXPECT_EQ(fake.Requests().size(), 1u);
}

// The plain reads and the delete: path, and the answer under the output's key as sent.
TEST_F(ConfigToolsTest, PlainToolsSendTheirRequestAndWrapTheAnswer) {
  struct Case {
    const char* tool;
    std::string arguments;
    const char* method;
    std::string path;
    const char* answer;
    const char* want;
  };
  // The field x in the first row shows that answers pass through with fields the tool does not
  // know. The ingress tool appears twice: its second row has no answer to script, and the tool
  // must then give an empty object and not an error.
  const Case cases[] = {
      {"vandrel_list_configs", R"({"project":"p","stage":"s"})", "GET", "/v1/pipeline/projects/p/stages/s/configs",
       R"([{"name":"c","status":"ok","x":1}])", R"({"configs":[{"name":"c","status":"ok","x":1}]})"},
      {"vandrel_delete_config", Args(), "DELETE", kConfig, R"({"messages":[{"type":"ok","message":"deleted"}]})",
       R"({"response":{"messages":[{"type":"ok","message":"deleted"}]}})"},
      {"vandrel_list_config_identities", Args(), "GET", kConfig + "/identities", R"([{"identity":"a"}])",
       R"({"identities":[{"identity":"a"}]})"},
      {"vandrel_get_config_ingresses", Args(), "GET", kConfig + "/ingresses", R"({"components":[{"name":"web"}]})",
       R"({"ingresses":{"components":[{"name":"web"}]}})"},
      {"vandrel_get_config_ingresses", Args(), "GET", kConfig + "/ingresses", nullptr, R"({"ingresses":{}})"},
      {"vandrel_get_config_scaling", Args(), "GET", kConfig + "/scaling", "[]", R"({"scaling":[]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // Each row starts afresh. Otherwise the second ingress row would still get the answer scripted
    // for the first, and the count of one request would not hold.
    fake.Reset();
    if (c.answer) fake.Script(c.method, c.path, Answer::Json(200, c.answer));
    EXPECT_EQ(Structured(Call(c.tool, c.arguments)), json::parse(c.want));
    ASSERT_EQ(fake.Requests().size(), 1u);
    EXPECT_EQ(fake.Last().method, c.method);
    EXPECT_EQ(fake.Last().target, c.path);
  }
  // Replaces the answer left by the last row, as there is no reset in between. The platform's
  // message follows the tool's own prefix in the error.
  fake.Script("GET", kConfig + "/scaling", Answer::Json(500, R"({"messages":[{"type":"error","message":"down"}]})"));
  EXPECT_EQ(ErrorText(Call("vandrel_get_config_scaling", Args())), "failed to get config scaling: down");
}

}  // namespace
