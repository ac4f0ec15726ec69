// The session tools: the exec stream as the platform plays it and the endpoint tools (the files
// copied into and read out of a real shell: session_file_tools_posix_test.cpp). Bytes that are
// not UTF-8 come back replaced in texts, and the session goes on.

#include <gtest/gtest.h>

#include "session_tools_fixture.hpp"

namespace {

using namespace session_tools_test;

TEST_F(SessionToolsTest, SchemasCarryTheFieldTables) {
  const mcp::Schema& exec = server->Tools().at("vandrel_exec_session").inputSchema;
  EXPECT_EQ(exec["required"], json({"project", "stage", "component", "command"}));
  // The field is required yet may be null, so a null command passes the schema and is left for the
  // tool itself to refuse, as the exec session test checks.
  EXPECT_EQ(exec["properties"]["command"]["type"], json({"null", "array"}));
  EXPECT_EQ(exec["properties"]["command"]["items"], json({{"type", "string"}}));
  const mcp::Schema& port = server->Tools().at("vandrel_create_port_forward_endpoint").inputSchema["properties"]["port"];
  EXPECT_EQ(port["type"], json({"null", "integer"}));
  // This is the largest signed 32-bit value; the call below sends one more and is stopped by the
  // schema check. Only the start of its message is compared, as rfind from position 0 can match
  // nowhere else.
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
  // A case expects either `result` or `error`; an empty `error` selects the structured result.
  struct Case {
    const char* name;
    std::function<void(WsSession&)> script;
    json result;
    std::string error;
  };
  const Case cases[] = {
      {"to the normal close",
       [](WsSession& s) {
         // The first byte of a binary frame names its channel: 1 is stdout, 2 is stderr and 3 ends
         // the session with an error. Frames of one channel are joined in order, so out1 and out2
         // give out1out2 although stderr came between them.
         s.Send(2, "\x01out1");
         // The literal is split because a hex escape takes every hex digit after it: unsplit, the
         // e of err would become part of the number.
         s.Send(2, "\x02" "err");
         s.Send(2, "\x01out2");
         s.SendClose(1000, "");
         s.Read();
       },
       json::parse(R"({"result":{"stdout":"out1out2","stderr":"err"}})"), ""},
      {"an error frame with the output so far",
       [](WsSession& s) {
         // An error frame is not an error result of the tool: the output so far is kept and the
         // message goes into `error` beside it, with no close frame needed.
         s.Send(2, "\x01so far");
         s.Send(2, "\x03" "boom");
         s.Read();
       },
       json::parse(R"({"result":{"stdout":"so far","stderr":"","error":"boom"}})"), ""},
      {"a text frame", [](WsSession& s) { s.Send(1, "x"); s.Read(); }, nullptr,
       "failed to run exec session: received unexpected websocket message type 1"},
      {"an unknown channel", [](WsSession& s) { s.Send(2, "\x04z"); s.Read(); }, nullptr,
       "failed to run exec session: received unknown exec stream type 4"},
  };
  // Index of the stream's log. Each case opens exactly one stream, so it moves on by one per call
  // and must not be advanced elsewhere.
  std::size_t session = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServeScripted(c.script);
    json result = Call("vandrel_exec_session", R"({"project":"p","stage":"s","component":"c","command":["ls","-l"]})");
    if (c.error.empty()) EXPECT_EQ(Structured(result), c.result);
    else EXPECT_EQ(ErrorText(result), c.error);
    // The call leaves tty out, and the request still states it as false.
    EXPECT_EQ(json::parse(LastPost().body), json::parse(R"({"command":["ls","-l"],"tty":false})"));
    support::WsLog log = fake.Streams().WaitForEnd(session++);
    EXPECT_EQ(log.handshake.target, "/v1/ws/exec/abc");
    // The script's own frames are not logged here, so an empty log means that the client sent no
    // message on the stream.
    EXPECT_TRUE(log.messages.empty());
  }

  // The cases above have already made requests, so the count is compared before and after instead
  // of expecting none. An empty array and null are refused with the same message.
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
    // Replacement goes byte by byte: ff and fe give two marks, and the c3 left without its second
    // byte when the output ends gives another.
    s.Send(2, "\x01" "a\xff\xfe" "b\xc3");
    // These are the first two bytes of a three-byte character; the expected stderr has one mark
    // for each, not one for the pair.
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
  // The call runs on the same MCP session as the one before. The exact comparison also shows that
  // no `error` member is present after a normal close.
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
  // Presence decides what is sent, not the value: a missing port and null both give an empty body,
  // while 0 goes out as 0. The port in the result is the platform's answer, hence 5432 in every
  // case.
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
  // The server was built before the endpoint changed, so this holds only if the tool asks the
  // runtime on each call. The slash ending the endpoint and the one starting ws_uri become one,
  // and https becomes wss.
  EXPECT_EQ(Structured(Call("vandrel_create_exec_endpoint",
                            R"({"project":"p","stage":"s","component":"c","command":["sh"],"tty":true})"))["endpoint"],
            "wss://platform.test/api/v1/ws/exec/abc");
  // The request still reaches the fake platform, because the client was set up with its own
  // address and does not follow `rt.endpoint`.
  EXPECT_EQ(json::parse(LastPost().body), json::parse(R"({"command":["sh"],"tty":true})"));
  // No stream was opened by any call of this test; connecting is left to whoever receives the
  // address.
  EXPECT_TRUE(fake.Streams().Logs().empty());
}

}  // namespace
