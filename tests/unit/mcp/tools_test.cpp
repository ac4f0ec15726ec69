// vandrel_init and vandrel_whoami through the server, on an API client on the fake platform.

#include "mcp/tools.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>
#include <yaml-cpp/yaml.h>

#include "catalogue_rows.hpp"
#include "tool_session.hpp"
#include "vandrel/model_project_manifest.hpp"

namespace {

using mcp_test::PipeSession;
using mcp_test::Text;
using nlohmann::json;

// Fixture for tool calls made through the whole server: a test scripts the fake platform, adjusts
// the runtime if needed, and reads the result object from Call.
class ToolsTest : public support::ClientOnFake {
 protected:
  void SetUp() override {
    ClientOnFake::SetUp();
    rt.client = client;
    rt.endpoint = fake.Address() + "/v1";
  }

  // Builds a new server and session per call, so a change to rt between two calls takes effect on
  // the second. The arguments are raw JSON text; an empty string leaves the member out, which
  // differs from passing {}.
  json Call(const std::string& tool, const std::string& arguments) {
    mcp::Server server = mcp::NewServer(rt);
    PipeSession session(server);
    session.Initialize();
    // For whoami with {"a":1} this gives {"name":"vandrel_whoami","arguments":{"a":1}}; nothing is
    // escaped, so the caller must pass well-formed JSON.
    std::string params = R"({"name":")" + tool + "\"" + (arguments.empty() ? "" : R"(,"arguments":)" + arguments) + "}";
    return session.Call(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" + params + "}")["result"];
  }

  mcp_test::FakeRuntime rt;
};

// A YAML scalar as the manifest's JSON form would hold it.
json FromYaml(const YAML::Node& node) {
  if (node.IsMap()) {
    json out = json::object();
    for (const auto& item : node) out[item.first.as<std::string>()] = FromYaml(item.second);
    return out;
  }
  if (node.IsSequence()) {
    json out = json::array();
    for (const auto& item : node) out.push_back(FromYaml(item));
    return out;
  }
  std::string text = node.as<std::string>();
  // yaml-cpp gives a quoted scalar the tag "!", so a quoted "8080" stays a string while a plain
  // 8080 goes on to become a number.
  if (node.Tag() != "!") {
    if (text == "true" || text == "false") return text == "true";
    // The empty check matters because find_first_not_of also returns npos for empty text, and
    // stoll would throw on it. Signs and points are not digits, so -1 and 1.5 stay strings.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return std::stoll(text);
  }
  return text;
}

TEST_F(ToolsTest, InitReturnsThePlaybookAsPlainTextAndSendsNothing) {
  json plain = Call("vandrel_init", "");
  ASSERT_FALSE(plain.contains("isError")) << Text(plain);
  ASSERT_EQ(plain["content"].size(), 1u);
  std::string text = plain["content"][0]["text"];
  EXPECT_EQ(text.rfind("# Vandrel init playbook (vandrelize this repository)", 0), 0u);
  EXPECT_NE(text.find("\n\n---\n\n# Appendix — example `vandrel.yaml` manifests"), std::string::npos);
  EXPECT_EQ(plain["structuredContent"], json({{"playbook", text}}));
  // With exceptions off, parse returns a discarded value for text that is not JSON, so the
  // playbook is not wrapped in a JSON string or object.
  EXPECT_TRUE(json::parse(text, nullptr, false).is_discarded());
  // A context of blanks counts as none; the one below is trimmed before it is put in front of the
  // playbook.
  EXPECT_EQ(Call("vandrel_init", R"({"context":" \t "})")["content"][0]["text"], text);

  json framed = Call("vandrel_init", R"({"context":"  a Go API  "})");
  EXPECT_EQ(framed["content"][0]["text"], "Context from the user: a Go API\n\n" + text);
  EXPECT_EQ(Call("vandrel_init", R"({"context":5})")["isError"], true);
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(ToolsTest, ThePlaybookNamesRealToolsAndItsExamplesAreValidManifests) {
  std::string text = Call("vandrel_init", "")["content"][0]["text"];
  for (const char* step : {"## Step 1 — Detect", "## Step 2 — Feasibility gate (reject early)",
                           "## Step 3 — Generate Dockerfile(s) (build-from-source only)",
                           "## Step 4 — Author `vandrel.yaml`", "## Step 5 — Validate",
                           "## Step 6 — Hand off (stop here by default)", "/vandrel_project_manifest_spec.yaml"}) {
    EXPECT_NE(text.find(step), std::string::npos) << step;
  }
  re2::StringPiece rest(text);
  std::string name;
  int named = 0;
  // FindAndConsume moves rest past the match, so the loop ends when no name is left. The character
  // class excludes the dot, so the schema's file name is seen without its .yaml.
  while (RE2::FindAndConsume(&rest, R"((vandrel_[a-z_]+))", &name)) {
    ++named;
    if (name == "vandrel_project_manifest_spec") continue;  // the schema's file name, not a tool
    EXPECT_NE(mcp_test::FindCatalogueEntry(name), nullptr) << name;
  }
  // Repeats count too, as does the file name skipped above; the floor keeps the loop from passing
  // on a text with no names in it.
  EXPECT_GE(named, 8);

  int examples = 0;
  for (std::size_t at = text.find("```yaml\n"); at != std::string::npos; at = text.find("```yaml\n", at)) {
    // Skips the eight characters of the opening fence. The block runs to the next fence, and the
    // following search starts inside it, where the bare closing fence does not match.
    at += 8;
    std::string block = text.substr(at, text.find("```", at) - at);
    YAML::Node node = YAML::Load(block);
    EXPECT_EQ(node["version"].as<std::string>(), "v1");
    vandrel::ProjectManifest manifest;
    vandrel::Error err = manifest.UnmarshalJSON(vandrel::WriteJson(FromYaml(node)).value);
    EXPECT_FALSE(err) << err.Message() << "\n" << block;
    EXPECT_TRUE(manifest.AdditionalProperties.empty());
    for (const auto& component : manifest.GetComponents()) {
      EXPECT_TRUE(component.AdditionalProperties.empty()) << component.GetName();
      EXPECT_TRUE(component.GetDocker().HasImage() || component.GetDocker().HasFile()) << component.GetName();
    }
    ++examples;
  }
  EXPECT_EQ(examples, 5);
}

TEST_F(ToolsTest, WhoamiReportsTheConnectionAndTheUserAsReceived) {
  fake.Script("GET", "/v1/users/_",
              support::Answer::Json(200, R"({"uid":"u1","name":"N","email":"e@x","team":"t"})"));
  json result = Call("vandrel_whoami", "");
  ASSERT_FALSE(result.contains("isError")) << Text(result);
  EXPECT_EQ(result["structuredContent"],
            json({{"endpoint", rt.endpoint},
                  {"profile", "default"},
                  {"auth", "access-key"},
                  {"user", {{"uid", "u1"}, {"name", "N"}, {"email", "e@x"}, {"team", "t"}}}}));
  EXPECT_EQ(fake.Last().path, "/v1/users/_");

  // The next Call reads these through its new server: an empty profile is left out of the answer
  // instead of appearing as "". The answer scripted above serves this second request as well.
  rt.profile = "";
  rt.auth = "login";
  json login = Call("vandrel_whoami", "{}");
  EXPECT_FALSE(login["structuredContent"].contains("profile"));
  EXPECT_EQ(login["structuredContent"]["auth"], "login");
  EXPECT_EQ(Call("vandrel_whoami", R"({"a":1})")["isError"], true);
}

// The platform's bytes reach the answer only through the writer, which replaces what is not UTF-8:
// here the reader's error quotes the bad byte.
TEST_F(ToolsTest, InvalidUtf8FromThePlatformIsReplacedNotPassedOn) {
  fake.Script("GET", "/v1/users/_", support::Answer::Json(200, "{\"uid\":\"u1\",\"name\":\"a\xff<b>\"}"));
  json result = Call("vandrel_whoami", "");  // the session would fail to parse a line with the raw byte
  EXPECT_FALSE(result.value("isError", false)) << result.dump();
  // EF BF BD is U+FFFD in UTF-8: the one byte FF becomes one replacement character, and the text
  // around it is kept.
  EXPECT_EQ(result["structuredContent"]["user"]["name"], "a\xef\xbf\xbd<b>") << result.dump();
  std::string text = result["content"][0]["text"];
  EXPECT_EQ(text.find('\xff'), std::string::npos);
}

TEST_F(ToolsTest, WhoamiPassesTheOperationErrorOn) {
  fake.Script("GET", "/v1/users/_",
              support::Answer::Json(401, R"({"messages":[{"type":"error","message":"access key rejected"}]})"));
  json result = Call("vandrel_whoami", "");
  EXPECT_EQ(result["isError"], true);
  std::string text = result["content"][0]["text"];
  EXPECT_EQ(text, "failed to get the authenticated user: access key rejected");
  EXPECT_FALSE(result.contains("structuredContent"));
}

}  // namespace
