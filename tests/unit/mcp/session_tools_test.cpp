// The session tools: the exec stream as the platform plays it, the endpoint tools, and files
// copied into and read out of a real shell in the test's own folder. Bytes that are not UTF-8
// come back replaced in texts and exact in base64, and the session goes on.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/exec_stream.hpp"
#include "support/temp_dir.hpp"
#include "tool_session.hpp"
#include "utils/formats/base64.hpp"

namespace {

using mcp_test::Text;
using nlohmann::json;
using support::Answer;
using support::WsSession;

const std::string kComponent = "/v1/pipeline/projects/p/stages/s/components/c";
const std::string kExec = kComponent + "/exec";
constexpr const char* kFffd = "\xef\xbf\xbd";

class SessionToolsTest : public mcp_test::ToolSession {
 protected:
  // The exec request answers with a stream that `script` drives.
  void ServeScripted(std::function<void(WsSession&)> script) {
    fake.Script("POST", kExec, Answer::Json(200, R"({"ws_uri":"/ws/exec/abc"})"));
    fake.Streams().Stream("/v1/ws/exec/abc", std::move(script));
  }
  std::string Ws() const { return "ws" + fake.Address().substr(4); }
  // The latest exec or endpoint request; the stream's upgrade is recorded after it.
  support::RecordedRequest LastPost() const {
    auto requests = fake.Requests();
    for (auto r = requests.rbegin(); r != requests.rend(); ++r) {
      if (r->method == "POST") return *r;
    }
    ADD_FAILURE() << "no POST";
    return {};
  }
};

TEST_F(SessionToolsTest, SchemasCarryTheFieldTables) {
  const mcp::Schema& exec = server->Tools().at("vandrel_exec_session").inputSchema;
  EXPECT_EQ(exec["required"], json({"project", "stage", "component", "command"}));
  EXPECT_EQ(exec["properties"]["command"]["type"], json({"null", "array"}));
  EXPECT_EQ(exec["properties"]["command"]["items"], json({{"type", "string"}}));
  const mcp::Schema& port = server->Tools().at("vandrel_create_port_forward_endpoint").inputSchema["properties"]["port"];
  EXPECT_EQ(port["type"], json({"null", "integer"}));
  EXPECT_EQ(port["maximum"], 2147483647);
  EXPECT_EQ(server->Tools().at("vandrel_copy_to_component").inputSchema["required"],
            json({"project", "stage", "component", "path", "content_base64"}));
  EXPECT_EQ(server->Tools().at("vandrel_read_file").inputSchema["properties"]["path"]["description"],
            "absolute path inside the component (e.g. /etc/hostname)");
  EXPECT_EQ(ErrorText(Call("vandrel_create_port_forward_endpoint",
                           R"({"project":"p","stage":"s","component":"c","port":2147483648})"))
                .rfind("validating \"arguments\": ", 0),
            0u);
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(SessionToolsTest, ExecSessionReturnsTheStreamsOutput) {
  struct Case {
    const char* name;
    std::function<void(WsSession&)> script;
    json result;
    std::string error;
  };
  const Case cases[] = {
      {"to the normal close",
       [](WsSession& s) {
         s.Send(2, "\x01out1");
         s.Send(2, "\x02" "err");
         s.Send(2, "\x01out2");
         s.SendClose(1000, "");
         s.Read();
       },
       json::parse(R"({"result":{"stdout":"out1out2","stderr":"err"}})"), ""},
      {"an error frame with the output so far",
       [](WsSession& s) {
         s.Send(2, "\x01so far");
         s.Send(2, "\x03" "boom");
         s.Read();
       },
       json::parse(R"({"result":{"stdout":"so far","stderr":"","error":"boom"}})"), ""},
      {"a text frame", [](WsSession& s) { s.Send(1, "x"); s.Read(); }, nullptr,
       "received unexpected websocket message type 1"},
      {"an unknown channel", [](WsSession& s) { s.Send(2, "\x04z"); s.Read(); }, nullptr,
       "received unknown exec stream type 4"},
  };
  std::size_t session = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServeScripted(c.script);
    json result = Call("vandrel_exec_session", R"({"project":"p","stage":"s","component":"c","command":["ls","-l"]})");
    if (c.error.empty()) EXPECT_EQ(Structured(result), c.result);
    else EXPECT_EQ(ErrorText(result), c.error);
    EXPECT_EQ(json::parse(LastPost().body), json::parse(R"({"command":["ls","-l"],"tty":false})"));
    support::WsLog log = fake.Streams().WaitForEnd(session++);
    EXPECT_EQ(log.handshake.target, "/v1/ws/exec/abc");
    EXPECT_TRUE(log.messages.empty());
  }

  const std::size_t sent = fake.Requests().size();
  for (const char* command : {"[]", "null"}) {
    EXPECT_EQ(ErrorText(Call("vandrel_exec_session",
                             std::string(R"({"project":"p","stage":"s","component":"c","command":)") + command + "}")),
              "command is required");
  }
  EXPECT_EQ(fake.Requests().size(), sent);
}

TEST_F(SessionToolsTest, OutputThatIsNotUtf8IsReplacedAndTheSessionGoesOn) {
  ServeScripted([](WsSession& s) {
    s.Send(2, "\x01" "a\xff\xfe" "b\xc3");
    s.Send(2, "\x02" "\xe2\x82");
    s.Send(2, "\x03" "bad \xff");
    s.Read();
  });
  json result =
      Structured(Call("vandrel_exec_session", R"({"project":"p","stage":"s","component":"c","command":["x"]})"));
  EXPECT_EQ(result["result"]["stdout"], std::string("a") + kFffd + kFffd + "b" + kFffd);
  EXPECT_EQ(result["result"]["stderr"], std::string(kFffd) + kFffd);
  EXPECT_EQ(result["result"]["error"], std::string("bad ") + kFffd);

  // The next call is served as ever.
  ServeScripted([](WsSession& s) { s.Send(2, "\x01" "fine"); s.SendClose(1000, ""); s.Read(); });
  EXPECT_EQ(Structured(Call("vandrel_exec_session", R"({"project":"p","stage":"s","component":"c","command":["x"]})")),
            json::parse(R"({"result":{"stdout":"fine","stderr":""}})"));
}

TEST_F(SessionToolsTest, EndpointToolsReturnTheAddressAndConnectToNothing) {
  fake.Script("POST", kExec, Answer::Json(200, R"({"ws_uri":"/ws/exec/abc"})"));
  EXPECT_EQ(Text(Structured(Call("vandrel_create_exec_endpoint",
                                 R"({"project":"p","stage":"s","component":"c","command":["sh"]})"))),
            R"({"endpoint":")" + Ws() + R"(/v1/ws/exec/abc","tty":false,"ws_uri":"/ws/exec/abc"})");
  EXPECT_EQ(json::parse(LastPost().body), json::parse(R"({"command":["sh"],"tty":false})"));

  fake.Script("POST", kComponent + "/port-forward", Answer::Json(200, R"({"ws_uri":"/ws/pf/1","port":5432})"));
  struct Case {
    const char* port;
    const char* body;
  };
  for (const Case& c : {Case{"", "{}"}, Case{R"(,"port":null)", "{}"}, Case{R"(,"port":5432)", R"({"port":5432})"},
                        Case{R"(,"port":0)", R"({"port":0})"}}) {
    EXPECT_EQ(Text(Structured(Call("vandrel_create_port_forward_endpoint",
                                   std::string(R"({"project":"p","stage":"s","component":"c")") + c.port + "}"))),
              R"({"endpoint":")" + Ws() + R"(/v1/ws/pf/1","port":5432,"ws_uri":"/ws/pf/1"})")
        << c.port;
    EXPECT_EQ(json::parse(LastPost().body), json::parse(c.body)) << c.port;
  }

  // The address is formed on the runtime's endpoint as configured, path and scheme included.
  rt.endpoint = "https://platform.test/api/v1/";
  EXPECT_EQ(Structured(Call("vandrel_create_exec_endpoint",
                            R"({"project":"p","stage":"s","component":"c","command":["sh"],"tty":true})"))["endpoint"],
            "wss://platform.test/api/v1/ws/exec/abc");
  EXPECT_EQ(json::parse(LastPost().body), json::parse(R"({"command":["sh"],"tty":true})"));
  EXPECT_TRUE(fake.Streams().Logs().empty());
}

// Against a real shell in the test's own folder.
class FileToolsTest : public SessionToolsTest {
 protected:
  void SetUp() override {
    SessionToolsTest::SetUp();
    support::ServeShell(fake, kExec, "/v1", dir.Path());
  }
  std::string Args(const std::string& path, const std::string& extra = "") {
    return R"({"project":"p","stage":"s","component":"c","path":)" + Text(json(path)) + extra + "}";
  }
  std::string ScriptSent() {
    return json::parse(LastPost().body)["command"][2].get<std::string>();
  }

  support::TempDir dir;
};

TEST_F(FileToolsTest, CopyToDecodesTheContentAndReportsItsBytes) {
  const std::string path = dir / "a b";
  json result = Structured(Call("vandrel_copy_to_component", Args(path, R"(,"content_base64":"AAECAwQF","mode":"0755")")));
  EXPECT_EQ(result, json({{"result", {{"stdout", ""}, {"stderr", ""}}}, {"path", path}, {"bytes", 6}}));
  auto body = json::parse(LastPost().body);
  EXPECT_EQ(body["tty"], false);
  EXPECT_EQ(body["command"], json({"sh", "-c",
                                   "set -e; mkdir -p \"$(dirname '" + path + "')\"; printf '%s' 'AAECAwQF' | base64 -d > '" +
                                       path + "'; chmod 0755 '" + path + "'"}));
  EXPECT_EQ(support::ReadText(path), std::string("\0\1\2\3\4\5", 6));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  // A path with a quote stays one word.
  const std::string quoted = dir / "it's";
  EXPECT_EQ(Structured(Call("vandrel_copy_to_component", Args(quoted, R"(,"content_base64":"aGk=")")))["bytes"], 2);
  EXPECT_NE(ScriptSent().find("> '" + dir.Path() + "/it'\\''s'"), std::string::npos) << ScriptSent();
  EXPECT_EQ(support::ReadText(quoted), "hi");

  // A failing script is no tool error: its output comes back.
  support::WriteText(dir / "file", "x");
  result = Structured(Call("vandrel_copy_to_component", Args(dir / "file/inside", R"(,"content_base64":"eA==")")));
  EXPECT_EQ(result["result"]["stderr"].get<std::string>().rfind("mkdir", 0), 0u) << Text(result);
  EXPECT_EQ(result["bytes"], 1);
}

TEST_F(FileToolsTest, CopyToRefusesBeforeAnyRequest) {
  struct Case {
    std::string arguments;
    std::string error;
  };
  const Case cases[] = {
      {Args(dir / "x", R"(,"content_base64":"AAE")"),
       "content_base64 is not valid base64: illegal base64 data at input byte 0"},
      {Args(dir / "x", R"(,"content_base64":"AA*A")"),
       "content_base64 is not valid base64: illegal base64 data at input byte 2"},
      {Args("tmp/x", R"(,"content_base64":"AAAA")"), "path must be absolute"},
      {Args(dir / "x", R"(,"content_base64":")" + utils::Base64Encode(std::string(262145, 'x')) + "\""),
       "content too large: 262145 bytes exceeds 262144 byte limit; split the file or use a config-data upload"},
      {Args(dir / "x", R"(,"content_base64":"AAAA","mode":"u+x")"),
       R"(mode "u+x" must be a 3- or 4-digit octal value (e.g. 0644))"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(Call("vandrel_copy_to_component", c.arguments)), c.error);
  EXPECT_TRUE(fake.Requests().empty());
}

// The same bytes, exact in base64 and as text with each byte that is not UTF-8 replaced; a
// character cut at the limit is such a byte too.
TEST_F(FileToolsTest, ReadToolsReturnTheBytesReadAsBase64OrText) {
  const std::string path = dir / "f";
  const std::string bytes = std::string("ok\xff\xfe\0\tend \xc3\xa9", 12);
  const std::string text = std::string("ok") + kFffd + kFffd + std::string("\0\tend ", 6);
  support::WriteText(path, bytes);
  struct Case {
    const char* extra;
    std::string content;
    int count;
    bool truncated;
  };
  const Case cases[] = {
      {"", text + "\xc3\xa9", 12, false},
      {R"(,"max_bytes":12)", text + "\xc3\xa9", 12, false},
      {R"(,"max_bytes":11)", text + kFffd, 11, true},
      {R"(,"max_bytes":2)", "ok", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const std::string read = bytes.substr(0, static_cast<std::size_t>(c.count));
    EXPECT_EQ(Structured(Call("vandrel_copy_from_component", Args(path, c.extra))),
              json({{"path", path}, {"content_base64", utils::Base64Encode(read)}, {"bytes", c.count},
                    {"truncated", c.truncated}}));
    EXPECT_EQ(Structured(Call("vandrel_read_file", Args(path, c.extra))),
              json({{"path", path}, {"content", c.content}, {"bytes", c.count}, {"truncated", c.truncated}}));
  }
  Call("vandrel_read_file", Args(path, R"(,"max_bytes":5000000)"));
  EXPECT_NE(ScriptSent().find("head -c 1048577 "), std::string::npos) << ScriptSent();

  for (const char* tool : {"vandrel_copy_from_component", "vandrel_read_file"}) {
    EXPECT_EQ(ErrorText(Call(tool, Args(dir / "missing"))), "read failed: ERROR: not a regular file or does not exist");
    EXPECT_EQ(ErrorText(Call(tool, Args("etc/x"))), "path must be absolute");
  }
}

}  // namespace
