// Exec sessions and file transfer: the endpoint requests and the stream's frames as the agent side
// reads them (the files copied into and read out of a real shell: exec_shell_posix_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "exec_fixture.hpp"
#include "on_fake.hpp"
#include "operations/exec.hpp"
#include "operations/files.hpp"
#include "support/temp_dir.hpp"
#include "base/context.hpp"

namespace {

using namespace exec_test;

TEST(WebsocketEndpoint, FormsTheStreamAddress) {
  struct Case {
    std::string endpoint, wsUri, address, error;
  };
  const Case cases[] = {
      {"https://h/api/", "/exec/abc", "wss://h/api/exec/abc", ""},
      {"http://127.0.0.1:8080/v1", "x", "ws://127.0.0.1:8080/v1/x", ""},
      {"HTTPS://h/v1//", "//ws/1", "wss://h/v1/ws/1", ""},
      {"ws://h:1/v1", "/s", "ws://h:1/v1/s", ""},
      {"wss://h", "s", "wss://h/s", ""},
      {"ftp://h", "/s", "", R"(unsupported endpoint scheme "ftp")"},
      {"h/v1", "/s", "", R"(unsupported endpoint scheme "")"},
      {"", "/s", "", "api endpoint is required"},
  };
  for (const Case& c : cases) {
    auto [address, err] = websocketEndpoint(c.endpoint, c.wsUri);
    EXPECT_EQ(err.Message(), c.error) << c.endpoint;
    EXPECT_EQ(address.value_or(""), c.address) << c.endpoint;
  }
  // A port that is not a number has to fail, but the wording of that error is left open.
  EXPECT_NE(websocketEndpoint("http://h:port/", "s").err.Message(), "");
}

// The text is put in single quotes, where a shell expands nothing, so dollar signs, backquotes,
// line breaks and backslashes stay as they are. An empty text still gives two quotes, because
// otherwise the argument would vanish from the command.
TEST(ShellSingleQuote, MakesOneWord) {
  EXPECT_EQ(shellSingleQuote(""), "''");
  EXPECT_EQ(shellSingleQuote("/tmp/it's here"), R"('/tmp/it'\''s here')");
  // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again. Two quotes become the outer pair around two such groups of
  // four characters, ten in all.
  EXPECT_EQ(shellSingleQuote("''"), R"(''\'''\''')");
  EXPECT_EQ(shellSingleQuote("$(rm -rf /) `x` \"\n\\"), "'$(rm -rf /) `x` \"\n\\'");
}


TEST_F(Exec, CreateEndpointsSendTheirRequestsAndConnectToNothing) {
  ReplyJson("POST", kExec, R"({"ws_uri":"/ws/exec/1","tty":true})");
  ReplyJson("POST", kComponent + "/port-forward", R"({"port":8080,"ws_uri":"ws/pf/2"})");
  std::size_t mark = Mark();
  // Replacing the first four characters turns the fake's http address into the ws address the
  // client has to form.
  EXPECT_EQ(Of(CreateExecEndpoint(ctx, *client, {"p", "s", "c", {"sh"}, true, Api()})).result,
            R"({"endpoint":")" + fake.Address().replace(0, 4, "ws") + R"(/v1/ws/exec/1","tty":true,"ws_uri":"/ws/exec/1"})");
  EXPECT_EQ(Of(CreatePortForwardEndpoint(ctx, *client, {"p", "s", "c", 8080, Api()})).result,
            R"({"endpoint":")" + fake.Address().replace(0, 4, "ws") + R"(/v1/ws/pf/2","port":8080,"ws_uri":"ws/pf/2"})");
  // Without a port the body is an empty object and leaves the choice to the platform.
  EXPECT_EQ(Of(CreatePortForwardEndpoint(ctx, *client, {"p", "s", "c", std::nullopt, Api()})).error, "");
  EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"POST", kExec, R"({"command":["sh"],"tty":true})"},
                                                {"POST", kComponent + "/port-forward", R"({"port":8080})"},
                                                {"POST", kComponent + "/port-forward", "{}"}}));
  // Creating an endpoint only hands back an address; no stream has been opened.
  EXPECT_TRUE(fake.Streams().Logs().empty());

  // The address is formed after the request: an unusable endpoint fails once the platform made it.
  mark = Mark();
  EXPECT_EQ(Of(CreateExecEndpoint(ctx, *client, {"p", "s", "c", {"sh"}, false, ""})).error,
            "failed to create exec endpoint: api endpoint is required");
  EXPECT_EQ(Of(ExecSession(ctx, *client, {"p", "s", "c", {"sh"}, false, "ftp://h"})).error,
            R"(failed to create exec endpoint: unsupported endpoint scheme "ftp")");
  EXPECT_EQ(SentFrom(mark).size(), 2u);

  mark = Mark();
  // An empty command is refused before the request, so the message lacks the "failed to create"
  // prefix of the errors above.
  EXPECT_EQ(Of(ExecSession(ctx, *client, {"p", "s", "c", {}, false, Api()})).error, "command is required");
  EXPECT_TRUE(SentFrom(mark).empty());
  ReplyJson("POST", kExec, R"({"messages":[{"type":"error","message":"not running"}]})", 409);
  EXPECT_EQ(Of(CreateExecEndpoint(ctx, *client, Ls())).error, "failed to create exec endpoint: not running");
  // This body has no message to quote, so the error falls back on the status line; the 409 above
  // uses the text in its body.
  ReplyJson("POST", kComponent + "/port-forward", "{}", 500);
  EXPECT_EQ(Of(CreatePortForwardEndpoint(ctx, *client, {"p", "s", "c", 1, Api()})).error,
            "failed to create port-forward endpoint: 500 Internal Server Error");
}

// A stream message is binary (type 2), and its first byte names the channel: 1 for stdout, 2 for
// stderr. The output of each channel is joined in order of arrival, so "a" and "b" give "ab" with
// stderr in between.
TEST_F(Exec, SessionCollectsOutputAndSendsNothing) {
  ServeScripted([](WsSession& s) {
    // The literal is split because a hex escape takes in every hex digit that follows: written as
    // one, \x01a would be the single byte 0x1a. Letters such as s or x are not hex digits and need
    // no split.
    s.Send(2, std::string("\x01" "a"));
    // An empty message has no channel byte; it is skipped and the session goes on.
    s.Send(2, "");
    s.Send(2, std::string("\x02" "e"));
    // The ping arrives in the middle of the output and must be answered without disturbing it; the
    // pong is checked at the end.
    s.Ping("p");
    s.Send(2, std::string("\x01" "b"));
    s.SendClose(1000, "");
    s.Read();
  });
  std::size_t mark = Mark();
  auto got = Of(ExecSession(ctx, *client, Ls()));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.result, R"({"stderr":"e","stdout":"ab"})");
  EXPECT_EQ(SentFrom(mark)[0], (Sent{"POST", kExec, R"({"command":["ls","-la"],"tty":false})"}));
  support::WsLog log = fake.Streams().WaitForEnd(0);
  EXPECT_EQ(log.handshake.target, "/v1/ws/exec/1");
  // The handshake carries no Authorization header, so the client's credentials do not travel to
  // the stream address that way.
  EXPECT_EQ(log.handshake.Header("Authorization"), "");
  EXPECT_TRUE(log.messages.empty());
  // At most the connection's own answer to the platform's close, never one of the client's.
  EXPECT_TRUE(!log.closeCode || *log.closeCode == 1000) << *log.closeCode;
  EXPECT_EQ(log.pongs, std::vector<std::string>{"p"});
}

TEST_F(Exec, FramesThatEndTheSession) {
  struct Case {
    const char* name;
    std::function<void(WsSession&)> script;
    std::string result, error;
  };
  // The first four cases end normally. An error frame ends the session at once, so "later" is not
  // collected, and its text goes into the result; an empty one adds no error. Close code 1001 and
  // a connection that simply breaks off count as an end too. The last three are failures of the
  // session itself and give no result, even if output came before, as with the "x" sent ahead of
  // code 1011.
  const Case cases[] = {
      {"error frame: at once, with the output so far",
       [](WsSession& s) {
         s.Send(2, std::string("\x01" "out"));
         s.Send(2, std::string("\x03" "boom"));
         s.Send(2, std::string("\x01" "later"));
         s.Read();
       },
       R"({"error":"boom","stderr":"","stdout":"out"})", ""},
      {"empty error frame", [](WsSession& s) { s.Send(2, "\x03"); s.Read(); }, R"({"stderr":"","stdout":""})", ""},
      {"close 1001", [](WsSession& s) { s.Close(1001, ""); }, R"({"stderr":"","stdout":""})", ""},
      {"end of the connection", [](WsSession& s) { s.Send(2, "\x02x"); s.Abort(); }, R"({"stderr":"x","stdout":""})", ""},
      {"text message", [](WsSession& s) { s.Send(1, "x"); s.Read(); }, "",
       "failed to run exec session: received unexpected websocket message type 1"},
      {"unknown channel", [](WsSession& s) { s.Send(2, std::string("\x04" "z")); s.Read(); }, "",
       "failed to run exec session: received unknown exec stream type 4"},
      {"close 1011", [](WsSession& s) { s.Send(2, "\x01x"); s.Close(1011, "oops"); }, "",
       "failed to run exec session: websocket closed with code 1011: oops"},
  };
  // One fake serves all the cases and numbers its sessions from 0, so the index has to move on
  // with each case to read the right log.
  int session = 0;
  for (const Case& c : cases) {
    ServeScripted(c.script);
    auto got = Of(ExecSession(ctx, *client, Ls()));
    EXPECT_EQ(got.error, c.error) << c.name;
    EXPECT_EQ(got.result.value_or(""), c.result) << c.name;
    support::WsLog log = fake.Streams().WaitForEnd(session++);
    EXPECT_TRUE(log.messages.empty()) << c.name;
  }
}

TEST_F(Exec, CancellingTheContextClosesTheConnection) {
  ServeScripted([](WsSession& s) {
    s.Send(2, "\x01started");
    s.Read();  // never ends on its own
  });
  auto [cancellable, cancel] = ctx.WithCancel();
  // The copy of cancel is made by name because a lambda in C++17 cannot capture a structured
  // binding directly.
  std::thread canceller([&, cancel = cancel] {
    // Cancelling waits until the stream exists. Otherwise the call could end before it connected,
    // and there would be no session to check below.
    fake.Streams().WaitFor(0, [](const support::WsLog&) { return true; });
    // The pause gives the client time to take in the first output and settle into reading.
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  auto started = support::Clock::now();
  auto got = ExecSession(cancellable, *client, Ls());
  // The thread is joined before the checks, since destroying a thread that is still joinable ends
  // the whole program.
  canceller.join();
  EXPECT_TRUE(got.err.Is(vandrel::ErrCanceled())) << got.err.Message();
  // The output received before the cancellation is not handed back as a partial result.
  EXPECT_FALSE(got.value);
  EXPECT_LT(support::Clock::now() - started, 10s);
  // Cancelling drops the connection at once, with no closing handshake that a silent peer could
  // hold up.
  EXPECT_TRUE(fake.Streams().WaitForEnd(0).droppedWithoutClose);

  // A deadline ends a session the same way.
  ServeScripted([](WsSession& s) { s.Read(); });
  auto timed = ExecSession(ctx.WithTimeout(300ms), *client, Ls());
  EXPECT_TRUE(timed.err.Is(vandrel::ErrDeadlineExceeded())) << timed.err.Message();
}

TEST_F(Exec, FileOptionsAreCheckedBeforeAnyRequest) {
  struct Case {
    std::string path, mode;
    std::size_t size;
    std::string error;
  };
  // The content is one byte over the limit of 262144. The modes fail for different reasons: 9 is
  // not an octal digit, 64 is too short, 07555 is too long, and u+x is the symbolic form.
  const Case cases[] = {
      {"", "", 1, "path is required"},
      {"rel/p", "", 1, "path must be absolute"},
      {"/p", "", kMaxCopyBytes + 1,
       "content too large: 262145 bytes exceeds 262144 byte limit; split the file or use a config-data upload"},
      {"/p", "9999", 1, R"(mode "9999" must be a 3- or 4-digit octal value (e.g. 0644))"},
      {"/p", "64", 1, R"(mode "64" must be a 3- or 4-digit octal value (e.g. 0644))"},
      {"/p", "u+x", 1, R"(mode "u+x" must be a 3- or 4-digit octal value (e.g. 0644))"},
      {"/p", "07555", 1, R"(mode "07555" must be a 3- or 4-digit octal value (e.g. 0644))"},
  };
  std::size_t mark = Mark();
  for (const Case& c : cases) {
    EXPECT_EQ(Of(CopyToComponent(ctx, *client, {"p", "s", "c", c.path, std::string(c.size, 'x'), c.mode, Api()})).error,
              c.error)
        << c.path << " " << c.mode;
  }
  // Reading applies the same two path rules as copying.
  EXPECT_EQ(ReadFromComponent(ctx, *client, {"p", "s", "c", "", 0, Api()}).err.Message(), "path is required");
  EXPECT_EQ(ReadFromComponent(ctx, *client, {"p", "s", "c", "p", 0, Api()}).err.Message(), "path must be absolute");
  EXPECT_TRUE(SentFrom(mark).empty());
}

// The script of the exec request a file operation sends, from the platform's side.
std::string ScriptSent(const support::FakePlatform& fake) {
  auto requests = fake.Requests();
  // The search runs backwards, so a test can make several calls in a row and look at the script of
  // the latest one.
  auto post = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) { return r.method == "POST"; });
  // With no POST at all the result is empty, which then fails the caller's comparison with the
  // expected script.
  if (post == requests.rend()) return "";
  auto body = nlohmann::json::parse(post->body);
  // A terminal would merge stderr into stdout and could change line endings, which would spoil the
  // base64, so file scripts run without one.
  EXPECT_EQ(body["tty"], false);
  EXPECT_EQ(body["command"].size(), 3u);
  EXPECT_EQ(body["command"][0], "sh");
  EXPECT_EQ(body["command"][1], "-c");
  return body["command"][2].get<std::string>();
}

TEST_F(Exec, FileScriptsAreExact) {
  // The stream closes at once without output. A copy takes that as success, and a read takes it as
  // an empty file, so only the scripts matter here.
  ServeScripted([](WsSession& s) { s.Close(1000, ""); });
  ASSERT_EQ(Of(CopyToComponent(ctx, *client, {"p", "s", "c", "/tmp/it's here", "hi", "0644", Api()})).error, "");
  // "hi" is aGk= in base64. The path is quoted at each use, and double quotes around $(dirname
  // ...) keep a folder name with spaces in one piece. Under set -e a failed mkdir stops the script
  // before it writes, and chmod comes last because the file must exist first.
  EXPECT_EQ(ScriptSent(fake),
            R"x(set -e; mkdir -p "$(dirname '/tmp/it'\''s here')"; printf '%s' 'aGk=' | base64 -d > '/tmp/it'\''s here'; chmod 0644 '/tmp/it'\''s here')x");
  ASSERT_EQ(Of(CopyToComponent(ctx, *client, {"p", "s", "c", "/p", "", "", Api()})).error, "");
  // Without a mode the chmod step is left out, and empty content still goes through the
  // redirection that creates the file.
  EXPECT_EQ(ScriptSent(fake), R"x(set -e; mkdir -p "$(dirname '/p')"; printf '%s' '' | base64 -d > '/p')x");

  struct ReadCase {
    std::int64_t maxBytes;
    std::string head;
  };
  // The script asks for one byte more than the limit so that a longer file can be noticed: a limit
  // of 10 gives 11. Zero and negative limits use the default of 262144, and 5000000 is cut to the
  // largest limit, 1048576, before the one is added.
  for (const ReadCase& c : {ReadCase{0, "262145"}, ReadCase{-3, "262145"}, ReadCase{10, "11"},
                            ReadCase{kMaxReadBytes, "1048577"}, ReadCase{5000000, "1048577"}}) {
    ASSERT_EQ(ReadFromComponent(ctx, *client, {"p", "s", "c", "/p", c.maxBytes, Api()}).err.Message(), "");
    // The error text goes to stderr, which a read treats as a failure. The tr step removes the
    // line breaks base64 puts into long output.
    EXPECT_EQ(ScriptSent(fake), "set -e; [ -f '/p' ] || { echo 'ERROR: not a regular file or does not exist' 1>&2; "
                                "exit 1; }; head -c " + c.head + " '/p' | base64 | tr -d '\\n'")
        << c.maxBytes;
  }
}

TEST_F(Exec, ReadFailuresFromTheSession) {
  struct Case {
    const char* name;
    std::function<void(WsSession&)> script;
    std::string error;
  };
  // The checks run in a fixed order. A platform error wins over text on stderr, and text on stderr
  // wins over stdout, even when stdout holds valid base64. Stderr is trimmed before it is quoted.
  // In QQ=* the star is the first character that cannot be decoded, at position 3 counted from 0.
  const Case cases[] = {
      {"the platform's error first", [](WsSession& s) { s.Send(2, "\x02noise"); s.Send(2, "\x03gone"); s.Read(); },
       "read failed: gone"},
      {"trimmed stderr", [](WsSession& s) { s.Send(2, "\x01QQ=="); s.Send(2, "\x02 \n bad\t\n"); s.Close(1000, ""); },
       "read failed: bad"},
      {"not base64", [](WsSession& s) { s.Send(2, "\x01QQ=*"); s.Close(1000, ""); },
       "failed to decode base64 from component: illegal base64 data at input byte 3"},
      {"a stream failure under the session's context", [](WsSession& s) { s.Close(1011, ""); },
       "failed to run exec session: websocket closed with code 1011"},
  };
  for (const Case& c : cases) {
    ServeScripted(c.script);
    // Each failure comes back as the call's own error, unlike a copy, where a failing command
    // shows in the result.
    EXPECT_EQ(ReadFromComponent(ctx, *client, {"p", "s", "c", "/p", 0, Api()}).err.Message(), c.error) << c.name;
  }
}

}  // namespace
