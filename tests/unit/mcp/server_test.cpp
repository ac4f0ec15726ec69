/*
 * Drives the server over pipes with raw JSON-RPC lines and checks its answers, its handling of
 * simultaneous calls and the ways in which serving ends. The fixture registers three small tools:
 * one answers at once, one supplies its own text, and one blocks in a holder until the test
 * releases it or the call is cancelled. The holder's counters tell the test when a handler has
 * really started or stopped, so most steps wait for an event and not for a fixed time. A test
 * opens a session and initializes it before it uses tools. Replies come in the order in which
 * calls finish, so tests with several open calls match them by id.
 */
#include "mcp/server.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

#include "mcp/tool.hpp"
#include "pipe_session.hpp"
#include "support/pipe_ends.hpp"
#include "vandrel/json_codec.hpp"

namespace server_test {

using mcp_test::PipeSession;
using mcp_test::Text;
using namespace std::chrono_literals;
using nlohmann::json;

// Both fields are required, so leaving one out is the simplest way to have arguments refused
// before a handler runs.
#define BUILD_INPUT_FIELDS(REQ, OPT, NUL)         \
  REQ(Project, "project", std::string, "project") \
  REQ(Build, "build", std::string, "build id")
VANDREL_INPUT_RECORD(BuildInput, BUILD_INPUT_FIELDS)

#define ECHO_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Text, "text", std::string)     \
  REQ(Items, "items", vandrel::List<std::string>)
VANDREL_RECORD(EchoOutput, ECHO_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(EchoOutput)

using EchoResult = mcp::ToolResult<EchoOutput>;

// Calls that the test holds until it releases them or they are cancelled.
struct Holder {
  // Guards the counters and the flag below, which handlers change on the server's threads while
  // the test reads them.
  std::mutex mu;
  // Serves both directions: held calls wait on it for release or cancellation, the test waits on
  // it for the counters. That is why every change notifies all waiters.
  std::condition_variable changed;
  int started = 0;
  int cancelled = 0;
  int progressSent = 0;
  bool released = false;

  EchoResult Hold(const mcp::ToolCall& call) {
    // Wakes the wait below when the call is cancelled. It must be created before mu is locked: if
    // the stop has already been requested, the callback runs right here and takes mu itself.
    // Taking the lock in the callback also keeps the wake-up from falling between the waiter's
    // check and its sleep. On return the lock is released first, then the callback is removed, so
    // a callback still waiting for mu can finish.
    std::stop_callback wake(call.Ctx().StopToken(), [this] {
      std::lock_guard lock(mu);
      changed.notify_all();
    });
    std::unique_lock lock(mu);
    ++started;
    changed.notify_all();
    changed.wait_for(lock, 10s, [&] { return released || call.Ctx().Err(); });
    // Looks at cancellation first, so a call that is both released and cancelled counts as
    // cancelled.
    if (call.Ctx().Err()) {
      ++cancelled;
      changed.notify_all();
      return call.Ctx().Err();
    }
    EchoOutput out;
    out.SetText("released");
    return out;
  }
  // The counter is taken by reference so that each wake-up reads its current value; it must be one
  // of the fields guarded by mu. Returns false if the count is not reached within five seconds.
  bool WaitFor(const int& counter, int n) {
    std::unique_lock lock(mu);
    return changed.wait_for(lock, 5s, [&] { return counter >= n; });
  }
  void Release() {
    std::lock_guard lock(mu);
    // Stays set, so calls that arrive later pass straight through. A test may therefore release
    // before it sends the call.
    released = true;
    changed.notify_all();
  }
};

class ServerTest : public ::testing::Test {
 protected:
  ServerTest() : server("vandrel", "1.2.3") {
    // Registered out of name order: the list is sorted whatever the order.
    mcp::ToolRegistry tools(server);
    mcp::AddTool<BuildInput, EchoOutput>(tools, {"vandrel_wait_for_build", "Wait for build", mcp::ToolClass::ReadOnly},
                                         "Holds the call.",
                                         [this](const mcp::ToolCall& call, const BuildInput&) -> EchoResult {
                                           // Reported before the call blocks, so a client that
                                           // asked for progress gets it ahead of the answer.
                                           call.Progress(1, 110, "running");
                                           return holder.Hold(call);
                                         });
    mcp::AddTool<BuildInput, EchoOutput>(tools, {"vandrel_get_build", "Get build", mcp::ToolClass::ReadOnly},
                                         "Echoes the build.",
                                         [this](const mcp::ToolCall&, const BuildInput& in) -> EchoResult {
                                           // Counts the calls that got past validation. The test
                                           // compares it before and after sending bad arguments.
                                           ++handled;
                                           if (in.Build == "nope") return vandrel::NewError("failed to get build: build not found");
                                           EchoOutput out;
                                           out.SetText(in.Build);
                                           // Sets an empty list, which is written as []. For other
                                           // builds the field stays unset and is written as null.
                                           if (in.Build == "list") out.SetItems({});
                                           return out;
                                         });
    mcp::AddTool<BuildInput, EchoOutput>(tools, {"vandrel_get_build_logs", "Get build logs", mcp::ToolClass::ReadOnly},
                                         "Answers with its own text.",
                                         [](const mcp::ToolCall&, const BuildInput&) -> EchoResult {
                                           EchoOutput out;
                                           out.SetText("log");
                                           // The second value replaces the text that would
                                           // otherwise be the JSON of the output; the structured
                                           // content is still sent.
                                           return {out, "plain text, not JSON"};
                                         });
  }

  // The arguments are inserted as they are, so a test can pass JSON that is no object, such as []
  // or a string. The line has no newline at its end; code that uses Write must add it.
  static std::string CallLine(int id, const std::string& tool, const std::string& arguments) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + tool +
           R"(","arguments":)" + arguments + "}}";
  }

  mcp::Server server;
  Holder holder;
  // Atomic because handlers count on the server's threads while the test reads it without a lock.
  std::atomic<int> handled{0};
};

TEST_F(ServerTest, NegotiatesTheRevisionAndEchoesIdsAsSent) {
  struct Case {
    std::string id;
    std::string offered;
    std::string answered;
  };
  // An offered revision that the server knows is confirmed, and 1999-01-01 is answered with
  // 2026-07-28. The ids include one of 23 digits, too long for a 64-bit integer.
  const Case cases[] = {
      {"0", "2025-06-18", "2025-06-18"},   {"7", "2024-11-05", "2024-11-05"},
      {"\"a-1\"", "2025-11-25", "2025-11-25"}, {"-3", "2025-03-26", "2025-03-26"},
      {"12345678901234567890123", "2026-07-28", "2026-07-28"}, {"1", "1999-01-01", "2026-07-28"},
      // Numbers whose parsed value would be written otherwise, or not at all.
      {"1.0", "2025-06-18", "2025-06-18"}, {"1e2", "2025-06-18", "2025-06-18"},
      {"1e400", "2025-06-18", "2025-06-18"}, {"-2.50E-3", "2025-06-18", "2025-06-18"},
  };
  for (const auto& c : cases) {
    // Each case needs a session of its own, since a second initialize in the same session is an
    // error.
    PipeSession session(server);
    session.Send(R"({"jsonrpc":"2.0","id":)" + c.id + R"(,"method":"initialize","params":{"protocolVersion":")" +
                 c.offered + R"(","capabilities":{},"clientInfo":{"name":"t","version":"0"}}})");
    // Compares the raw line. Parsing it first would hide a changed spelling, for example 1e2 sent
    // back as 100.0.
    EXPECT_EQ(session.NextLine(), R"({"jsonrpc":"2.0","id":)" + c.id + R"(,"result":{"protocolVersion":")" +
                                      c.answered +
                                      R"(","capabilities":{"logging":{},"tools":{"listChanged":true}},)"
                                      R"("serverInfo":{"name":"vandrel","version":"1.2.3"}}})");
  }
}

TEST_F(ServerTest, LifecycleAndProtocolErrorsKeepTheSessionServing) {
  PipeSession session(server);
  // A ping is answered even before initialize, while tools/list is refused until then.
  EXPECT_EQ(session.Call(R"({"jsonrpc":"2.0","id":1,"method":"ping"})")["result"], json::object());
  EXPECT_EQ(session.Call(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})")["error"]["code"], -32600);
  session.Initialize();

  struct Case {
    std::string line;
    json id;
    int code;
  };
  // The codes are those of JSON-RPC: -32700 for text that cannot be parsed, -32600 for an invalid
  // request, -32601 for an unknown method and -32602 for bad parameters. The cut-off line counts
  // as an invalid request because its id could still be read. An id that is an object cannot be
  // echoed, so that answer carries null.
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{}})", 3, -32600},
      {R"({"jsonrpc":"2.0","id":4,)", 4, -32600},  // broken after its id, which the answer names
      {"not json", nullptr, -32700},
      {R"([{"jsonrpc":"2.0","id":5,"method":"ping"}])", nullptr, -32600},
      {R"({"jsonrpc":"1.0","id":6,"method":"ping"})", 6, -32600},
      {R"({"jsonrpc":"2.0","id":{"x":1},"method":"ping"})", nullptr, -32600},
      {R"({"jsonrpc":"2.0","id":7,"method":"resources/list"})", 7, -32601},
      {R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"vandrel_nope"}})", 8, -32602},
      {R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{}})", 9, -32602},
      {R"({"jsonrpc":"2.0","id":10,"method":"logging/setLevel","params":{"level":"loud"}})", 10, -32602},
  };
  for (const auto& c : cases) {
    // One session serves the whole table, so each answer also shows that the error before it did
    // not end the session.
    json reply = session.Call(c.line);
    EXPECT_EQ(reply["id"], c.id) << c.line;
    EXPECT_EQ(reply["error"]["code"], c.code) << c.line;
    EXPECT_TRUE(reply["error"]["message"].is_string()) << c.line;
  }
  // Notifications, an answer from the client and blank lines get no reply.
  session.Send(R"({"jsonrpc":"2.0","method":"notifications/whatever"})");
  session.Send(R"({"jsonrpc":"2.0","id":99,"result":{}})");
  session.Send("   ");
  // Call returns the next line from the server. Had one of the three lines above been answered,
  // that reply would arrive here in place of the one for id 11.
  EXPECT_EQ(session.Call(R"({"jsonrpc":"2.0","id":11,"method":"logging/setLevel","params":{"level":"debug"}})"),
            json::parse(R"({"jsonrpc":"2.0","id":11,"result":{}})"));
}

TEST_F(ServerTest, ALineBeyondTheBoundIsRefusedAndTheSessionGoesOn) {
  PipeSession session(server);
  session.Initialize();
  // The padding alone is as long as the bound, so the JSON around it takes the line over the
  // limit.
  std::string huge = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")" +
                     std::string(mcp::kMaxLineBytes, 'x') + "\"}}\n";
  // Written from a second thread because a pipe holds far less than this line: the writer blocks
  // until the server reads, and the test must be free to receive the answer.
  std::thread writer([&] { session.Write(huge); });
  json reply = session.Next(20s);
  writer.join();
  // Unlike the cut-off line in the test before, this one is answered without its id, although the
  // id stands near the beginning.
  EXPECT_EQ(reply["id"], nullptr);
  EXPECT_EQ(reply["error"]["code"], -32700);
  EXPECT_EQ(session.Call(R"({"jsonrpc":"2.0","id":2,"method":"ping"})")["result"], json::object());
}

TEST_F(ServerTest, ListsToolsByNameWithTheirSchemaAndAnnotations) {
  PipeSession session(server);
  session.Initialize();
  json result = session.Call(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})")["result"];
  // The whole list comes in one answer, with no further page to ask for.
  EXPECT_FALSE(result.contains("nextCursor"));
  std::vector<std::string> names;
  for (const auto& tool : result["tools"]) {
    names.push_back(tool["name"]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : tool.items()) keys.push_back(key);
    // The parsed object keeps its keys sorted, so this checks which keys are there and not the
    // order in which they were sent.
    EXPECT_EQ(keys, (std::vector<std::string>{"annotations", "description", "inputSchema", "name"}));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"vandrel_get_build", "vandrel_get_build_logs", "vandrel_wait_for_build"}));
  EXPECT_EQ(result["tools"][0]["annotations"]["title"], "Get build");
  EXPECT_EQ(result["tools"][0]["inputSchema"]["required"], json::parse(R"(["project","build"])"));
}

TEST_F(ServerTest, ToolResultsHaveTheirFormAndBadArgumentsNeverReachTheHandler) {
  PipeSession session(server);
  session.Initialize();

  json ok = session.Call(CallLine(1, "vandrel_get_build", R"({"project":"p","build":"<b>&x"})"))["result"];
  EXPECT_FALSE(ok.contains("isError"));
  ASSERT_EQ(ok["content"].size(), 1u);
  EXPECT_EQ(ok["content"][0]["type"], "text");
  EXPECT_EQ(json::parse(ok["content"][0]["text"].get<std::string>()), ok["structuredContent"]);
  EXPECT_EQ(ok["content"][0]["text"], R"({"items":null,"text":"\u003cb\u003e\u0026x"})");
  json empty = session.Call(CallLine(2, "vandrel_get_build", R"({"project":"p","build":"list"})"))["result"];
  EXPECT_EQ(empty["structuredContent"]["items"], json::array());

  json failed = session.Call(CallLine(3, "vandrel_get_build", R"({"project":"p","build":"nope"})"))["result"];
  // A handler's error is a result marked isError, not a protocol error, and has no structured
  // content.
  EXPECT_EQ(failed, json::parse(R"({"content":[{"type":"text","text":"failed to get build: build not found"}],"isError":true})"));

  json own = session.Call(CallLine(4, "vandrel_get_build_logs", R"({"project":"p","build":"b"})"))["result"];
  EXPECT_EQ(own["content"][0]["text"], "plain text, not JSON");
  EXPECT_EQ(own["structuredContent"], json::parse(R"({"items":null,"text":"log"})"));

  int before = handled;
  // One key missing, one too many, one of the wrong type, and two values that are no object. They
  // are reported in the result, like a tool's own failure, and not under "error".
  for (const char* arguments : {R"({"project":"p"})", R"({"project":"p","build":"b","x":1})",
                                R"({"project":"p","build":5})", R"([])", R"("text")"}) {
    json refused = session.Call(CallLine(5, "vandrel_get_build", arguments))["result"];
    EXPECT_EQ(refused["isError"], true) << arguments;
    EXPECT_FALSE(refused.contains("structuredContent"));
    // rfind with position 0 tests that the text starts with this prefix.
    EXPECT_EQ(refused["content"][0]["text"].get<std::string>().rfind("validating \"arguments\": ", 0), 0u)
        << Text(refused);
  }
  EXPECT_EQ(handled, before);
  // No arguments at all count as {}: here that misses the required keys.
  json none = session.Call(R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"vandrel_get_build"}})");
  EXPECT_NE(none["result"]["content"][0]["text"].get<std::string>().find("missing required property \"project\""),
            std::string::npos);
}

TEST_F(ServerTest, CallsOverlapAndEachAnswerCarriesItsId) {
  PipeSession session(server);
  session.Initialize();
  session.Send(CallLine(1, "vandrel_wait_for_build", R"({"project":"p","build":"a"})"));
  session.Send(CallLine(2, "vandrel_wait_for_build", R"({"project":"p","build":"b"})"));
  // Both handlers are running at the same time; had the second call waited for the first to end,
  // the count would stop at 1.
  ASSERT_TRUE(holder.WaitFor(holder.started, 2));
  // A quick request is answered while both are held.
  EXPECT_EQ(session.Call(R"({"jsonrpc":"2.0","id":3,"method":"ping"})")["id"], 3);
  holder.Release();
  // Both calls are released together and may finish in either order, so the ids are collected in a
  // set.
  std::set<int> ids;
  for (int i = 0; i < 2; ++i) {
    json reply = session.Next();
    ids.insert(reply["id"].get<int>());
    EXPECT_EQ(reply["result"]["structuredContent"]["text"], "released");
  }
  EXPECT_EQ(ids, (std::set<int>{1, 2}));
}

TEST_F(ServerTest, ACancelledCallEndsAtOnceAndIsNotAnswered) {
  PipeSession session(server);
  session.Initialize();
  session.Send(CallLine(41, "vandrel_wait_for_build", R"({"project":"p","build":"a"})"));
  // The call must be inside its handler before it is cancelled, since the counter below is raised
  // there and a call that is still waiting would not raise it.
  ASSERT_TRUE(holder.WaitFor(holder.started, 1));
  session.Send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":41,"reason":"user"}})");
  ASSERT_TRUE(holder.WaitFor(holder.cancelled, 1));
  // The next message is the answer to this ping: nothing came for the cancelled call.
  EXPECT_EQ(session.Call(R"({"jsonrpc":"2.0","id":42,"method":"ping"})")["id"], 42);
  // Catches an answer that comes late, after the one to the ping.
  EXPECT_EQ(session.NextLine(200ms), std::nullopt);
  // The session serves on.
  EXPECT_EQ(session.Call(CallLine(43, "vandrel_get_build", R"({"project":"p","build":"b"})"))["id"], 43);
}

// 64 calls run, 1,000 wait in order, the next is refused at once; pings are answered and a
// waiting call can be cancelled meanwhile, and the waiting calls run once workers are free.
TEST_F(ServerTest, CallsBeyondTheWorkersWaitAndPastTheBoundAreRefused) {
  PipeSession session(server);
  session.Initialize();
  // Ids 1 to 64 run, 65 to 1064 wait, and 1065 is one too many.
  constexpr int kRunning = 64, kWaiting = 1000;
  std::string lines;
  for (int id = 1; id <= kRunning + kWaiting + 1; ++id) {
    lines += CallLine(id, "vandrel_wait_for_build", R"({"project":"p","build":"a"})") + "\n";
  }
  // A second thread writes while the test reads, so neither side can block the other when a pipe
  // is full.
  std::thread writer([&] { session.Write(lines); });
  // The refusal has to be the first reply, as every accepted call is still held or waiting.
  json refused = session.Next();
  writer.join();
  EXPECT_EQ(refused, json::parse(R"({"jsonrpc":"2.0","id":1065,"error":{"code":-32000,"message":"too many calls in flight"}})"));
  ASSERT_TRUE(holder.WaitFor(holder.started, kRunning));
  EXPECT_EQ(session.Call(R"({"jsonrpc":"2.0","id":"p","method":"ping"})")["id"], "p");
  session.Send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":65}})");
  // The ping follows the cancellation on the same input, so its answer shows that the server has
  // got past that line before the count is checked.
  EXPECT_EQ(session.Call(R"({"jsonrpc":"2.0","id":"p2","method":"ping"})")["id"], "p2");
  {
    std::lock_guard lock(holder.mu);
    // Cancelling a waiting call must not let another one start, since no worker has become free.
    EXPECT_EQ(holder.started, kRunning);
  }
  holder.Release();
  std::set<int> answered;
  // 64 + 1000 - 1 = 1063 answers are due: the cancelled call 65 gets none and 1065 already has its
  // refusal.
  for (int i = 0; i < kRunning + kWaiting - 1; ++i) {
    json reply = session.Next();
    if (reply.contains("id") && reply["id"].is_number()) answered.insert(reply["id"].get<int>());
  }
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(kRunning + kWaiting - 1));
  EXPECT_FALSE(answered.contains(65));
  EXPECT_EQ(session.NextLine(100ms), std::nullopt);
  std::lock_guard lock(holder.mu);
  // The cancelled call was taken out before it reached its handler; otherwise the count would be
  // 1064.
  EXPECT_EQ(holder.started, kRunning + kWaiting - 1);
}

TEST_F(ServerTest, ProgressReachesTheClientOnlyWhenAskedFor) {
  PipeSession session(server);
  session.Initialize();
  // Released beforehand, so that the calls return at once and the test can look at the order of
  // the messages.
  holder.Release();
  session.Send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"vandrel_wait_for_build",)"
               R"("arguments":{"project":"p","build":"a"},"_meta":{"progressToken":"tok-1"}}})");
  EXPECT_EQ(session.NextLine(), R"({"jsonrpc":"2.0","method":"notifications/progress","params":{"progressToken":"tok-1",)"
                                R"("progress":1,"total":110,"message":"running"}})");
  EXPECT_EQ(session.Next()["id"], 1);
  json reply = session.Call(CallLine(2, "vandrel_wait_for_build", R"({"project":"p","build":"a"})"));
  // This call has no progressToken. Its answer is the very next line, so no notification came
  // before it, although the handler reported progress as before.
  EXPECT_EQ(reply["id"], 2);
}

TEST_F(ServerTest, EndOfInputCancelsCallsInProgressAndEndsPromptly) {
  PipeSession session(server);
  session.Initialize();
  session.Send(CallLine(1, "vandrel_wait_for_build", R"({"project":"p","build":"a"})"));
  ASSERT_TRUE(holder.WaitFor(holder.started, 1));
  auto closed = std::chrono::steady_clock::now();
  session.CloseInput();
  // Empty if serving has not ended within the time given, which the next line turns into a clear
  // failure.
  std::optional<vandrel::Error> end = session.Ended(2s);
  ASSERT_TRUE(end.has_value());
  // The handler would hold for ten seconds if left alone, so ending within one shows that the end
  // of input cancelled it.
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 1s);
  EXPECT_TRUE(end->Is(mcp::ErrEndOfInput()));
  EXPECT_TRUE(mcp::IsNormalShutdown(*end));
  EXPECT_EQ(holder.cancelled, 1);
  EXPECT_EQ(session.NextLine(100ms), std::nullopt);  // no answer for the cancelled call
}

TEST_F(ServerTest, CancellingTheContextEndsServingAsAnInterrupt) {
  // The session runs under this context. Its input stays open, so the cancellation is the one
  // reason to stop, and the error must say so instead of reporting the end of input.
  auto [ctx, cancel] = vandrel::Context().WithCancel();
  PipeSession session(server, ctx);
  session.Initialize();
  cancel();
  std::optional<vandrel::Error> end = session.Ended(2s);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->Is(vandrel::ErrCanceled()));
  EXPECT_TRUE(mcp::IsNormalShutdown(*end));
}

TEST_F(ServerTest, ABrokenOutputEndsServingWithAnError) {
  // Writing to a pipe whose reader is gone raises a signal on POSIX systems that would end the
  // whole test program before the server could report an error.
  support::IgnoreBrokenPipes();
  PipeSession session(server);
  session.Initialize();
  session.CloseOutput();
  // The closed output goes unnoticed until the server writes to it, so it needs a request to
  // answer.
  session.Send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  std::optional<vandrel::Error> end = session.Ended(2s);
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(mcp::IsNormalShutdown(*end));
  EXPECT_NE(end->Message().find("write"), std::string::npos) << end->Message();
}

TEST(IsNormalShutdown, AcceptsOnlyTheOrdinaryEnds) {
  EXPECT_TRUE(mcp::IsNormalShutdown(vandrel::Error()));
  // The two known endings are still recognized beneath an added prefix.
  EXPECT_TRUE(mcp::IsNormalShutdown(vandrel::WrapPrefix("reading", mcp::ErrEndOfInput())));
  EXPECT_TRUE(mcp::IsNormalShutdown(vandrel::WrapPrefix("serving", vandrel::ErrCanceled())));
  // This ending is recognized by its text. The two lines after it show that neither half of the
  // text is enough by itself.
  EXPECT_TRUE(mcp::IsNormalShutdown(vandrel::NewError("server is closing: EOF")));
  EXPECT_FALSE(mcp::IsNormalShutdown(vandrel::NewError("server is closing")));
  EXPECT_FALSE(mcp::IsNormalShutdown(vandrel::NewError("EOF")));  // equal text, another error
  EXPECT_FALSE(mcp::IsNormalShutdown(vandrel::NewError("write: Broken pipe")));
}

}  // namespace server_test
