// "vandrel mcp serve" as an MCP client starts it: protocol messages on pipes against the fake
// platform, the ends of a session and their exit statuses, standard output kept for the protocol,
// and the start-up failures.

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_platform.hpp"
#include "support/vandrel_runner.hpp"
#include "vandrel/json_reader.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using support::Answer;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kUser = R"({"uid":"u1","name":"N","email":"e@x","team":"t"})";

std::string Initialize(const std::string& version = "2025-06-18", const std::string& id = "0") {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"initialize","params":{"protocolVersion":")" + version +
         R"(","capabilities":{},"clientInfo":{"name":"t","version":"0"}}})" + "\n";
}

std::string Request(int id, const std::string& method, const std::string& params = "{}") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" + params +
         "}\n";
}

std::string Whoami(int id) { return Request(id, "tools/call", R"({"name":"vandrel_whoami","arguments":{}})"); }

// Every line of standard output as JSON; a test failure for a line that is not a JSON-RPC message.
std::vector<json> Messages(const std::string& out) {
  std::vector<json> messages;
  std::size_t start = 0;
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
    vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(out.substr(start, nl - start));
    EXPECT_FALSE(parsed.err) << out.substr(start, nl - start);
    EXPECT_EQ(parsed.value.value("jsonrpc", ""), "2.0") << out.substr(start, nl - start);
    messages.push_back(parsed.value);
  }
  EXPECT_EQ(start, out.size()) << "standard output ends inside a line";
  return messages;
}

// The answer with this id; null when there is none.
json AnswerTo(const std::vector<json>& messages, int id) {
  for (const auto& m : messages) {
    if (m.contains("id") && m["id"] == id) return m;
  }
  return nullptr;
}

// The process's peak resident memory in MiB (VmHWM), while it runs.
double PeakMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return -1;
}

class McpServe : public testing::Test {
 protected:
  void SetUp() override {
    platform.Start();
    program = support::Vandrel::Against(platform, home).Env("VANDREL_ACCESS_KEY", " k:s ");
  }
  void TearDown() override { platform.Stop(); }

  support::ChildProcess Start(std::vector<std::string> args = {"mcp", "serve"}) { return program.Start(std::move(args)); }
  // Waits until the answer with this id has been written.
  static bool WaitForAnswer(support::ChildProcess& child, int id) {
    return child.WaitForOutput("\"id\":" + std::to_string(id) + ",", 10s);
  }
  bool WaitForRequests(std::size_t n) {
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
      if (platform.Requests().size() >= n) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Ends a session with `end` while the platform holds its call: at once, with status 0, the call
  // unanswered.
  void EndACallInProgress(const std::function<void(support::ChildProcess&)>& end) {
    Answer held = Answer::Json(200, kUser);
    held.delay = 30s;
    platform.Script("GET", "/v1/users/_", held);
    support::ChildProcess child = Start();
    child.Write(Initialize() + Whoami(1));
    ASSERT_TRUE(WaitForAnswer(child, 0));
    ASSERT_TRUE(WaitForRequests(1));
    auto ended = std::chrono::steady_clock::now();
    end(child);
    EXPECT_EQ(child.Wait(5s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - ended, 1500ms);
    EXPECT_EQ(Messages(child.Out()).size(), 1u) << child.Out();  // the initialize answer only
    EXPECT_EQ(child.Err(), "");
  }

  // Starts the server from a shell with each of `redirects` on its command line: it ends at once,
  // with status 0 and nothing on standard output.
  void ServeFromAShellWith(std::initializer_list<const char*> redirects) {
    // In the file: the shell passes no variable whose name holds a dot.
    program.WriteConfig({{"active_config", "default"}, {"configs", {{"default", {{"endpoint", platform.Address() + "/v1"}}}}}});
    for (const char* redirect : redirects) {
      support::RunResult run = program.Timeout(10s).RunOther(
          "/bin/sh", {"-c", std::string("exec \"$0\" mcp serve ") + redirect, support::ProgramUnderTest()});
      EXPECT_FALSE(run.timedOut) << redirect;
      EXPECT_EQ(run.exitCode, 0) << redirect << run.err;
      EXPECT_EQ(run.out, "") << redirect;
    }
  }

  support::FakePlatform platform;
  support::TempDir home;
  support::Vandrel program;
};

TEST_F(McpServe, NegotiatesEachRevisionAndEndsWithTheInput) {
  const std::pair<std::string, std::string> cases[] = {{"2026-07-28", "2026-07-28"}, {"2025-11-25", "2025-11-25"},
                                                       {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"},
                                                       {"2024-11-05", "2024-11-05"}, {"1999-01-01", "2026-07-28"}};
  for (const auto& [offered, answered] : cases) {
    support::ChildProcess child = Start();
    child.Write(Initialize(offered, "\"init-1\""));
    ASSERT_TRUE(child.WaitForOutput("\"id\":\"init-1\"")) << offered;
    child.CloseInput();
    EXPECT_EQ(child.Wait(5s), 0) << offered;
    std::vector<json> messages = Messages(child.Out());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["result"]["protocolVersion"], answered);
    EXPECT_EQ(messages[0]["result"]["serverInfo"], json({{"name", "vandrel"}, {"version", "test-version"}}));
    EXPECT_EQ(child.Err(), "") << offered;
  }
}

TEST_F(McpServe, AnswersRequestsAndProtocolErrorsWithoutEndingTheSession) {
  platform.Script("GET", "/v1/users/_", Answer::Json(200, kUser));
  support::ChildProcess child = Start();
  child.Write(Initialize() + R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n" + Request(1, "ping") +
              Request(2, "logging/setLevel", R"({"level":"info"})") + Request(3, "resources/list") +
              Request(4, "tools/call", R"({"name":"vandrel_nope","arguments":{}})") + "{not json\n" + Whoami(5) +
              Request(6, "tools/call", R"({"name":"vandrel_whoami","arguments":{"a":1}})"));
  ASSERT_TRUE(WaitForAnswer(child, 5));
  ASSERT_TRUE(WaitForAnswer(child, 6));
  child.CloseInput();
  EXPECT_EQ(child.Wait(5s), 0);
  std::vector<json> messages = Messages(child.Out());
  EXPECT_EQ(AnswerTo(messages, 1)["result"], json::object());
  EXPECT_EQ(AnswerTo(messages, 2)["result"], json::object());
  EXPECT_EQ(AnswerTo(messages, 3)["error"]["code"], -32601);
  EXPECT_EQ(AnswerTo(messages, 4)["error"]["code"], -32602);
  bool parseError = false;
  for (const auto& m : messages) {
    parseError = parseError || (m.contains("error") && m["id"].is_null() && m["error"]["code"] == -32700);
  }
  EXPECT_TRUE(parseError);
  json whoami = AnswerTo(messages, 5)["result"]["structuredContent"];
  EXPECT_EQ(whoami, json({{"endpoint", platform.Address() + "/v1"},
                          {"profile", "default"},
                          {"auth", "access-key"},
                          {"user", json::parse(kUser)}}))
      << child.Out();
  EXPECT_EQ(platform.Last().Header("Authorization"), "access-key k:s");
  EXPECT_EQ(AnswerTo(messages, 6)["result"]["isError"], true);
  EXPECT_EQ(platform.Requests().size(), 1u);
}

TEST_F(McpServe, TwoCallsThatThePlatformHoldsAreInFlightTogether) {
  std::mutex mu;
  std::condition_variable arrived;
  int waiting = 0;
  platform.Handle("GET", "/v1/users/_", [&](const support::RecordedRequest&) {
    std::unique_lock lock(mu);
    ++waiting;
    arrived.notify_all();
    bool both = arrived.wait_for(lock, 10s, [&] { return waiting >= 2; });
    return both ? Answer::Json(200, kUser) : Answer::Json(500, "{}");
  });
  support::ChildProcess child = Start();
  child.Write(Initialize() + Whoami(1) + Whoami(2));
  ASSERT_TRUE(WaitForAnswer(child, 1));
  ASSERT_TRUE(WaitForAnswer(child, 2));
  child.CloseInput();
  EXPECT_EQ(child.Wait(5s), 0);
  std::vector<json> messages = Messages(child.Out());
  for (int id : {1, 2}) EXPECT_FALSE(AnswerTo(messages, id)["result"].contains("isError")) << id;
}

TEST_F(McpServe, ACancelledCallGetsNoAnswerAndTheSessionGoesOn) {
  int asked = 0;
  platform.Handle("GET", "/v1/users/_", [&](const support::RecordedRequest&) {
    Answer answer = Answer::Json(200, kUser);
    if (++asked == 1) answer.delay = 30s;
    return answer;
  });
  support::ChildProcess child = Start();
  child.Write(Initialize() + Whoami(1));
  ASSERT_TRUE(WaitForRequests(1));
  child.Write(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1,"reason":"user"}})"
              "\n" +
              Whoami(2));
  ASSERT_TRUE(WaitForAnswer(child, 2));
  child.CloseInput();
  EXPECT_EQ(child.Wait(5s), 0);
  std::vector<json> messages = Messages(child.Out());
  EXPECT_TRUE(AnswerTo(messages, 1).is_null());
  EXPECT_FALSE(AnswerTo(messages, 2)["result"].contains("isError"));
}

TEST_F(McpServe, TheEndOfInputEndsACallInProgressWithStatusZero) {
  EndACallInProgress([](support::ChildProcess& child) { child.CloseInput(); });
}

TEST_F(McpServe, AnInterruptEndsACallInProgressOrAnIdleSessionWithStatusZero) {
  EndACallInProgress([](support::ChildProcess& child) { child.Signal(SIGINT); });
  support::ChildProcess idle = Start();
  idle.Write(Initialize());
  ASSERT_TRUE(WaitForAnswer(idle, 0));
  idle.Signal(SIGINT);
  EXPECT_EQ(idle.Wait(5s), 0);
  EXPECT_EQ(Messages(idle.Out()).size(), 1u);
}

// When each call reached the platform.
class Arrivals {
 public:
  void Add() {
    std::lock_guard lock(mu_);
    times_.push_back(std::chrono::steady_clock::now());
    arrived_.notify_all();
  }
  bool WaitFor(std::size_t n, std::chrono::seconds limit) {
    std::unique_lock lock(mu_);
    return arrived_.wait_for(lock, limit, [&] { return times_.size() >= n; });
  }
  // How many arrived in all, and the most that arrived within any span of `window`.
  std::pair<std::size_t, std::size_t> Count(std::chrono::steady_clock::duration window) {
    std::lock_guard lock(mu_);
    std::size_t most = 0;
    for (std::size_t first = 0, last = 0; last < times_.size(); ++last) {
      while (times_[last] - times_[first] > window) ++first;
      most = std::max(most, last - first + 1);
    }
    return {times_.size(), most};
  }

 private:
  std::mutex mu_;
  std::condition_variable arrived_;
  std::vector<std::chrono::steady_clock::time_point> times_;
};

// A client that writes 2,000 calls and reads nothing: on a platform that holds every call, 64 run
// and the rest wait or are refused; on one that answers at once with large answers, the calls stop
// once 64 MiB of answers wait. Either way the end of input or an interrupt ends the server at once
// with status 0, whatever it has not written, and its memory stays bounded.
TEST_F(McpServe, AClientThatReadsNothingKeepsTheServerBoundedAndEndsIt) {
  struct Case {
    const char* name;
    Answer answer;
    std::size_t maxRequests;
  };
  Answer held = Answer::Json(200, kUser);
  held.delay = 30s;
  Answer large = Answer::Json(200, R"({"uid":"u1","name":")" + std::string(40000, 'n') + R"(","email":"e@x","team":"t"})");
  // Each answer holds the name twice (the text and the structured content), so at most 839 of them
  // (64 MiB over 80,000 bytes) wait when the server pauses; one more may be in the pipe and one in
  // the writer's hands, and up to 63 other calls still under way finish after it: 903 at most.
  const Case cases[] = {{"held", held, 64}, {"large", large, 903}};
  // The sanitizers' leak check at exit walks the whole heap, hundreds of MiB here: that is not the
  // server's time to end.
  program.Env("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
#ifdef __SANITIZE_ADDRESS__
  // Freeing hundreds of MiB of unwritten answers through the sanitizer's allocator, beside a whole
  // suite running at once, takes longer than the second the optimised server needs.
  constexpr auto kEndsWithin = 3s;
#else
  constexpr auto kEndsWithin = 1s;
#endif
  // A held call ends when the stall limit fails it (4 s in the test build, longer elsewhere), which
  // frees its worker for a waiting call; on a busy machine the 64th call can arrive after the first
  // has ended that way. Calls that arrived within a span shorter than the limit were all under way
  // together, so that is what is bounded.
  constexpr auto kHeldTogether = 3s;
  for (const Case& c : cases) {
    for (bool interrupt : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (interrupt ? " interrupt" : " end of input"));
      // Its own record per case: a call of an ended server that the platform reads late counts nowhere.
      auto calls = std::make_shared<Arrivals>();
      platform.Handle("GET", "/v1/users/_", [calls, answer = c.answer](const support::RecordedRequest&) {
        calls->Add();
        return answer;
      });
      support::ChildProcess child = program.StartUnread({"mcp", "serve"});
      std::string requests = Initialize();
      for (int id = 1; id <= 2000; ++id) requests += Whoami(id);
      // With large answers the server may stop reading before all 2,000 are in: once 64 MiB of
      // answers wait, it pauses, and a slow writer meets that pause.
      bool written = child.Write(requests);
      if (c.maxRequests == 64) {
        ASSERT_TRUE(written);
        ASSERT_TRUE(calls->WaitFor(64, 20s));
        std::this_thread::sleep_for(500ms);
      } else {
        std::this_thread::sleep_for(3s);
      }
      auto [made, together] = calls->Count(kHeldTogether);
      EXPECT_GE(made, 64u);
      if (c.maxRequests == 64) {
        EXPECT_LE(together, 64u) << made << " calls made";
      } else {
        EXPECT_LE(made, c.maxRequests);
      }
      double peak = PeakMiB(child.Pid());
      std::cout << "[ peak memory ] " << c.name << (interrupt ? " interrupt: " : " end of input: ") << peak
                << " MiB, " << made << " calls made\n";
#ifndef __SANITIZE_ADDRESS__
      EXPECT_LT(peak, 100);
#endif
      auto ended = std::chrono::steady_clock::now();
      if (interrupt) {
        child.Signal(SIGINT);
      } else {
        child.CloseInput();
      }
      EXPECT_EQ(child.Wait(5s), 0);
      auto took = std::chrono::steady_clock::now() - ended;
      std::cout << "[ ended ] " << c.name << (interrupt ? " interrupt: " : " end of input: ")
                << std::chrono::duration<double, std::milli>(took).count() << " ms\n";
      EXPECT_LT(took, kEndsWithin);
      EXPECT_EQ(child.Err(), "");
    }
  }
}

// Number ids come back with the text the client wrote, one the reader cannot hold included.
TEST_F(McpServe, NumberIdsAreAnsweredAsWritten) {
  platform.Script("GET", "/v1/users/_", Answer::Json(200, kUser));
  support::ChildProcess child = Start();
  const std::string ids[] = {"1.0", "1e2", "1e400", "-0.50", "7"};
  std::string requests = Initialize();
  for (const std::string& id : ids) {
    requests += R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})" + "\n";
    requests += R"({"jsonrpc":"2.0","id":)" + id + R"(0,"method":"tools/call","params":{"name":"vandrel_whoami","arguments":{}}})" + "\n";
  }
  child.Write(requests);
  for (const std::string& id : ids) {
    EXPECT_TRUE(child.WaitForOutput(R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":{}})")) << id;
    EXPECT_TRUE(child.WaitForOutput(R"({"jsonrpc":"2.0","id":)" + id + R"(0,"result":{"content")")) << id;
  }
  child.CloseInput();
  EXPECT_EQ(child.Wait(5s), 0);
}

// Whatever in a request the reader cannot take, the answer carries the request's id where one can
// be read: a number too large for a parameter is that parameter's error, a broken line is an
// invalid request under its id, and only a line whose id cannot be read is a parse error with a
// null id.
TEST_F(McpServe, RequestsAreAnsweredUnderTheirIdWhateverElseFailsToParse) {
  const std::string digits(401, '9');
  auto logs = [](const std::string& size) {
    return R"({"name":"vandrel_get_component_logs","arguments":{"project":"p","stage":"s","component":"c","size":)" +
           size + "}}";
  };
  auto build = [](const std::string& timeout) {
    return R"({"name":"vandrel_wait_for_build","arguments":{"project":"p","build":"b","timeout_seconds":)" + timeout +
           "}}";
  };
  support::ChildProcess child = Start();
  child.Write(Initialize() + Request(1, "tools/call", logs("1e400")) + Request(2, "tools/call", logs(digits)) +
              Request(3, "tools/call", logs("-" + digits)) + Request(4, "tools/call", build("1e400")) +
              Request(5, "ping", R"({"_meta":{"n":1e400}})") +
              R"({"jsonrpc":"2.0","id":6,"method":"ping","params":{)" "\n" +
              R"({"jsonrpc":"2.0","id":"seven","method":"ping",}})" "\n" +
              R"({"jsonrpc":"2.0","method":"ping","params":{"id":8)" "\n" + Request(9, "ping"));
  // Tool calls run beside the reader, and the end of input abandons those not yet begun: every
  // answer is awaited before it.
  for (int id : {1, 2, 3, 4, 5, 6, 9}) ASSERT_TRUE(WaitForAnswer(child, id)) << id;
  child.CloseInput();
  EXPECT_EQ(child.Wait(5s), 0);
  std::vector<json> messages = Messages(child.Out());
  const std::pair<int, std::string> refused[] = {
      {1, "validating \"arguments\": /size: 1e400 is greater than the maximum 2147483647"},
      {2, "validating \"arguments\": /size: " + digits + " is greater than the maximum 2147483647"},
      {3, "validating \"arguments\": /size: -" + digits + " is less than the minimum -2147483648"},
      {4, "/timeout_seconds: cannot decode 1e400 as a 64-bit integer"},
  };
  for (const auto& [id, text] : refused) {
    json answer = AnswerTo(messages, id);
    EXPECT_EQ(answer["result"]["isError"], true) << id << ": " << answer;
    EXPECT_THAT(answer["result"]["content"][0].value("text", ""), HasSubstr(text)) << id;
  }
  EXPECT_EQ(AnswerTo(messages, 5)["result"], json::object());
  EXPECT_EQ(AnswerTo(messages, 6)["error"]["code"], -32600);
  bool seven = false, nullId = false;
  for (const auto& m : messages) {
    seven = seven || (m["id"] == "seven" && m["error"]["code"] == -32600);
    nullId = nullId || (m["id"].is_null() && m["error"]["code"] == -32700);
  }
  EXPECT_TRUE(seven) << child.Out();
  EXPECT_TRUE(nullId) << child.Out();
  EXPECT_EQ(messages.size(), 10u) << child.Out();  // the handshake and one answer per line
  EXPECT_TRUE(platform.Requests().empty());
}

// A closed standard input is /dev/null by the time the server reads it: the session ends at once.
TEST_F(McpServe, AClosedStandardInputEndsTheServerAtOnce) { ServeFromAShellWith({"0<&-", "0<&- 1>&- 2>&-"}); }

TEST_F(McpServe, AnEmptyStandardInputEndsTheServerAtOnce) { ServeFromAShellWith({"</dev/null"}); }

TEST_F(McpServe, WithDebugStandardOutputCarriesOnlyProtocolMessages) {
  platform.Script("GET", "/v1/users/_", Answer::Json(200, kUser));
  support::ChildProcess child = program.Env("VANDREL_ACCESS_KEY", "").Start({"--debug", "--access-key", "k:s", "mcp", "serve"});
  child.Write(Initialize() + Request(1, "tools/list") + Whoami(2));
  ASSERT_TRUE(WaitForAnswer(child, 2));
  child.CloseInput();
  EXPECT_EQ(child.Wait(5s), 0);
  std::vector<json> messages = Messages(child.Out());
  EXPECT_EQ(messages.size(), 3u);
  EXPECT_THAT(child.Err(), HasSubstr("Subcommand: serve"));
  EXPECT_THAT(child.Err(), HasSubstr("Access-Key set"));
}

TEST_F(McpServe, StartUpFailuresEndWithStatusOneAndNothingOnStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string message;
  };
  const Case cases[] = {
      {{"mcp", "serve", "extra"}, {{"VANDREL_ACCESS_KEY", "malformed"}}, "unknown command \"extra\""},
      {{"mcp", "serve"}, {{"VANDREL_ACCESS_KEY", ""}}, "VANDREL_ACCESS_KEY is set but empty"},
      {{"mcp", "serve"}, {{"VANDREL_ACCESS_KEY", "abc"}}, "VANDREL_ACCESS_KEY is not a valid access key"},
      {{"--access-key", "", "mcp", "serve"}, {{"VANDREL_ACCESS_KEY", "k:s"}}, "--access-key is set but empty"},
  };
  for (const auto& c : cases) {
    support::Vandrel run = support::Vandrel::Against(platform, home);
    for (const auto& [name, value] : c.env) run.Env(name, value);
    support::RunResult result = run.Run(c.args, "");
    EXPECT_EQ(result.exitCode, 1) << c.message;
    EXPECT_EQ(result.out, "") << c.message;
    EXPECT_THAT(result.err, HasSubstr("Error: ")) << c.message;
    EXPECT_THAT(result.err, HasSubstr(c.message)) << result.err;
    EXPECT_THAT(result.err, HasSubstr("command:")) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("Usage:"))) << result.err;
  }
  support::RunResult notLoggedIn = support::Vandrel::Against(platform, home).Run({"mcp", "serve"}, "");
  EXPECT_EQ(notLoggedIn.exitCode, 1);
  EXPECT_EQ(notLoggedIn.out, "");
  EXPECT_THAT(notLoggedIn.err, HasSubstr("not logged in; run `vandrel login` first"));
  EXPECT_TRUE(platform.Requests().empty());  // no device login, no discovery
}

}  // namespace
