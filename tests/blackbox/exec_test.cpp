// "vandrel exec" against the fake platform's exec streams, on pipes and on a pseudo-terminal.

#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/exec_stream.hpp"
#include "support/fake_platform.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using support::Answer;
using support::WsLog;
using support::WsMessage;
using support::WsSession;
using testing::HasSubstr;
using testing::Not;

// The full path with "/v1", since it is both scripted and compared with recorded requests as it
// stands. Args() names the same project, stage and component, so the two have to change together.
constexpr const char* kExecPath = "/v1/pipeline/projects/shop/stages/qa/components/web/exec";

// The first byte of a binary message (opcode 2) names its channel. From the program, 4 carries the
// terminal size as JSON and 0 carries input.
bool IsSize(const WsMessage& m) { return m.opcode == 2 && !m.payload.empty() && m.payload[0] == '\x04'; }
// The empty check matters here: payload[0] of an empty std::string is '\0', so without it an empty
// message would pass for input.
bool IsInput(const WsMessage& m) { return m.opcode == 2 && !m.payload.empty() && m.payload[0] == '\0'; }

// The mode a pseudo-terminal starts with, for comparing with the one a run left behind.
termios FreshTerminalMode() {
  int master = -1, slave = -1;
  termios mode{};
  // A new pair that nothing has touched shows the system's own defaults, so no table of flags is
  // needed. If openpty fails, the zeroed mode is returned.
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &mode);
    close(master);
    close(slave);
  }
  return mode;
}

// Compares the flags and control characters one by one. A memcmp of the whole struct could also
// trip over padding, and would take in fields such as the line speeds.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// GoogleTest builds a new fixture for each test, so request and stream logs do not carry over.
// Run() suits sessions that end by themselves; Program() starts a child that the test can write
// to, resize or signal while it runs.
class Exec : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  // The list ends in "--", so whatever `command` holds, even words that begin with a dash, belongs
  // to the remote command and is not read as a flag of exec.
  static std::vector<std::string> Args(std::vector<std::string> command) {
    std::vector<std::string> args = {"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--"};
    args.insert(args.end(), command.begin(), command.end());
    return args;
  }
  support::RunResult Run(std::vector<std::string> args) {
    return support::Vandrel::Against(platform).Timeout(20s).Run(std::move(args));
  }
  // The exec request names a stream that `script` serves.
  void Serve(support::WsScript script) {
    // The answer names the stream without the API prefix and the program puts "/v1" in front,
    // which is why the script is registered under the longer path.
    platform.Script("POST", kExecPath, Answer::Json(200, R"({"ws_uri":"/ws/exec/abc"})"));
    platform.Streams().Stream("/v1/ws/exec/abc", std::move(script));
  }
  std::vector<support::RecordedRequest> On(const std::string& path) const {
    std::vector<support::RecordedRequest> out;
    for (auto& r : platform.Requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

  // In the background, with the test's home.
  support::Vandrel Program() const { return support::Vandrel::Against(platform, home); }

  support::FakePlatform platform;
  support::TempDir home;
  support::TempDir workdir;
};

// The remote command is timed around the three-second wait. head stops after 10000 bytes, so the
// count appears without an end of input, and "sleep 4" outlasts the wait, so it is the program
// that closes the stream.
TEST_F(Exec, PipedSessionRunsTheCommandAndClosesThreeSecondsAfterInputEnds) {
  support::ServeExec(platform, kExecPath, "/v1", workdir.Path());
  // The command answers before its input ends and keeps the stream open past the close.
  const std::vector<std::string> command = {"sh", "-c", "head -c 10000 | wc -c; echo done >&2; exec sleep 4"};
  support::ChildProcess child = Program().Start(Args(command));
  std::string input(10000, '\0');
  // The running alphabet ties a byte to its position, so pieces sent in the wrong order would show
  // up in the comparison below, which a single repeated letter would hide.
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>('a' + i % 26);
  child.Write(input);
  child.CloseInput();
  EXPECT_EQ(child.Wait(), 0) << child.Out() << child.Err();
  EXPECT_EQ(child.Out(), "10000\n");
  EXPECT_EQ(child.Err(), "done\n");

  ASSERT_EQ(On(kExecPath).size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(On(kExecPath)[0].body), nlohmann::json({{"command", command}, {"tty", false}}));
  // The child's exit does not prove that the platform has already logged the close, so the test
  // waits for the code before it copies the log.
  ASSERT_TRUE(platform.Streams().WaitFor(0, [](const WsLog& log) { return log.closeCode.has_value(); }, 5s));
  WsLog log = platform.Streams().Logs()[0];
  EXPECT_EQ(log.handshake.path, "/v1/ws/exec/1");
  // The upgrade must not repeat the access key, and must offer neither a subprotocol nor an
  // extension.
  for (const char* header : {"Authorization", "Sec-WebSocket-Protocol", "Sec-WebSocket-Extensions"}) {
    EXPECT_EQ(log.handshake.Header(header), "") << header;
  }
  std::string sent;
  for (const WsMessage& m : log.messages) {
    // A keepalive is due only after ten seconds: none in a session this short.
    ASSERT_TRUE(IsInput(m)) << m.opcode << " " << m.payload.substr(0, 10);
    // Both limits include the channel byte: a message carries at least 1 and at most 4095 bytes of
    // input, so the 10000 bytes need three messages or more.
    EXPECT_GE(m.payload.size(), 2u);
    EXPECT_LE(m.payload.size(), 4096u);
    sent += m.payload.substr(1);
  }
  EXPECT_EQ(sent, input);
  ASSERT_TRUE(log.closeCode.has_value());
  EXPECT_EQ(*log.closeCode, 1001);
  EXPECT_EQ(log.closeReason, "eof");
  ASSERT_FALSE(log.messages.empty());
  // Both times come from the platform's log, so the program's start-up does not count. The gap
  // runs from the last input message to the close, with half a second allowed either side of
  // three.
  const auto gap = log.closeAt - log.messages.back().at;
  EXPECT_GT(gap, 2500ms);
  EXPECT_LT(gap, 3500ms);
}

TEST_F(Exec, PlatformFramesEndTheSession) {
  struct Case {
    std::string name;
    support::WsScript script;
    int status;
    std::string out;      // exactly, with --debug lines left out
    std::string errPart;  // contained in standard error
  };
  const std::vector<Case> cases = {
      {"output, then close 1000",
       [](WsSession& s) {
         s.Send(2, "\x01hi");
         // The literal is in two parts because a hex escape takes in every hex digit that follows:
         // in "\x02er" the "e" would become part of the escape.
         s.Send(2, "\x02" "er");
         s.Send(2, "\x01");  // too short to carry anything: ignored
         s.Close(1000, "");
       },
       0, "hi", "er"},
      {"characters split between messages, the last never finished",
       [](WsSession& s) {
         // A pipe must get the bytes unchanged. C3 A9 is split over two messages and must come out
         // joined, and the closing E2 82, the start of a three-byte character, is still written.
         // Standard error has its own split pair, C3 BC, which arrives while that character is
         // open, so the channels must not share leftovers.
         s.Send(2, "\x01" "caf\xc3");
         s.Send(2, "\x01\xa9 \xe2\x82");
         s.Send(2, "\x02\xc3");
         s.Send(2, "\x02\xbc\x1b[31");
         s.Close(1000, "");
       },
       0, "caf\xc3\xa9 \xe2\x82", "\xc3\xbc\x1b[31"},
      {"close 1001", [](WsSession& s) { s.Close(1001, ""); }, 0, "", ""},
      {"end without close", [](WsSession& s) { s.Abort(); }, 0, "", ""},
      {"text message", [](WsSession& s) { s.Send(1, "hello"); }, 1,
       "  ERROR   Received unexpected websocket message\n", ""},
      {"unknown channel", [](WsSession& s) { s.Send(2, "\x07x"); }, 1, "  ERROR   Unknown stream type: 7\n", ""},
      {"platform error", [](WsSession& s) { s.Send(2, "\x03" "boom"); }, 1, "  ERROR   Error from server: boom\n", ""},
      {"close 4000", [](WsSession& s) { s.Close(4000, "gone"); }, 1,
       "  ERROR   websocket closed with code 4000: gone\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(c.script);
    support::RunResult result = Run(Args({"ls"}));
    EXPECT_EQ(result.exitCode, c.status);
    EXPECT_EQ(result.out, c.out);
    // An empty errPart matches any text, so those rows leave standard error unchecked, whereas
    // standard output is compared in full.
    EXPECT_THAT(result.err, HasSubstr(c.errPart));
  }
}

TEST_F(Exec, NormalEndIsOnlyADebugLine) {
  Serve([](WsSession& s) { s.Close(1000, ""); });
  support::RunResult result = Run({"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--debug", "--", "ls", "-la"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(result.out, HasSubstr("Executing command: ls -la \n"));
  EXPECT_THAT(result.out, HasSubstr("TTY: false\n"));
  EXPECT_THAT(result.out, HasSubstr("Connection closed\n"));
  // Compared as raw text, unlike the parsed check in the piped test, so key order, spacing and the
  // final newline count too.
  EXPECT_EQ(On(kExecPath).at(0).body, "{\"command\":[\"ls\",\"-la\"],\"tty\":false}\n");
  EXPECT_THAT(result.out, Not(HasSubstr("ERROR")));
}

TEST_F(Exec, ArgumentErrorsSendNothing) {
  const std::string commandHint = "  ERROR   Command argument is required\n INFO  vandrel exec web -p shop -s qa -- <COMMAND> [ARGS...]\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The position of "--" decides what is missing. With nothing after it the command is missing,
  // just as when it is left out; in the third row "ls" follows it and counts as the command, so
  // the component is what is missing.
  const std::vector<Case> cases = {
      {{"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s"}, commandHint},
      {{"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--"}, commandHint},
      {{"exec", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--", "ls"},
       "  ERROR   Component argument is required\n INFO  vandrel exec MY-COMPONENT -p shop -s qa -- <COMMAND> [ARGS...]\n"},
  };
  for (const Case& c : cases) {
    support::RunResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.args.size();
    EXPECT_EQ(result.out, c.out);
  }
  // With no positional argument at all, the argument count is refused first, on standard error,
  // and the hints above are not reached.
  support::RunResult none = Run({"exec", "-p", "shop", "-s", "qa", "--access-key", "k:s"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_THAT(none.err, HasSubstr("Error: requires at least 1 arg(s), only received 0"));
  support::RunResult noStage = Run({"exec", "web", "-p", "shop", "--access-key", "k:s", "--", "ls"});
  EXPECT_EQ(noStage.exitCode, 1);
  EXPECT_THAT(noStage.err, HasSubstr("\"stage\""));
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Exec, StreamThatCannotBeOpenedEndsWithOne) {
  struct Case {
    std::string name;
    Answer answer;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"platform message", Answer::Json(400, R"({"messages":[{"type":"error","message":"no such component"}]})"),
       "  ERROR   Failed to execute command: no such component\n"},
      // Nothing serves the named stream: its upgrade is answered with 404.
      {"upgrade refused", Answer::Json(200, R"({"ws_uri":"/ws/exec/none"})"), "  ERROR   "},
      {"answer without a session", Answer{200, {}, "", 0ms, ""},
       "  ERROR   Failed to execute command: the answer names no session\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.Script("POST", kExecPath, c.answer);
    support::RunResult result = Run(Args({"ls"}));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.out, testing::StartsWith(c.out));
  }
  EXPECT_TRUE(platform.Streams().Logs().empty());
  // The refused upgrade leaves no stream log but does appear among the requests, exactly once, so
  // the program must not try again.
  EXPECT_EQ(On("/v1/ws/exec/none").size(), 1u);

  // Relies on nothing listening on this local port, so that the connection itself fails and no
  // HTTP answer arrives.
  support::RunResult unreachable = support::Vandrel().Endpoint("http://127.0.0.1:9/v1").Run(Args({"ls"}));
  EXPECT_EQ(unreachable.exitCode, 1);
  EXPECT_THAT(unreachable.out, testing::StartsWith("  ERROR   Failed to execute command: "));
}

// Ends the session once the input carries `last`, after sending `bye` on standard output.
support::WsScript UntilInput(const std::string& last, const std::string& bye) {
  // Both strings are captured by value, because the script runs after this function has returned.
  return [last, bye](WsSession& s) {
    while (std::optional<WsMessage> m = s.Read()) {
      // The search looks at one message at a time, so `last` would be missed if it were split over
      // two. The loop goes on reading after the close is sent and ends when Read() has nothing
      // more.
      if (IsInput(*m) && m->payload.find(last) != std::string::npos) {
        s.Send(2, "\x01" + bye);
        s.SendClose(1000, "");
      }
    }
  };
}

TEST_F(Exec, TerminalSessionSendsSizesAndRawInputAndRestoresTheMode) {
  Serve(UntilInput("\x03", "bye"));
  support::ChildProcess child = Program().StartOnTerminal(Args({"bash"}), 100, 40);
  auto& streams = platform.Streams();
  auto sizes = [](const WsLog& log) {
    std::vector<std::string> out;
    for (const WsMessage& m : log.messages) {
      if (IsSize(m)) out.push_back(m.payload.substr(1));
    }
    return out;
  };
  ASSERT_TRUE(streams.WaitFor(0, [](const WsLog& log) { return !log.messages.empty(); }, 10s)) << child.Out();
  // The size must be the very first message, ahead of any input.
  EXPECT_EQ(streams.Logs()[0].messages[0].payload, std::string("\x04") + R"({"Width":100,"Height":40})");
  // Unchanged, the size is not sent again.
  std::this_thread::sleep_for(600ms);
  // The pause matches the limit set below for noticing a resize, so a program that sent its size
  // at every check would have sent a second one by now.
  EXPECT_EQ(sizes(streams.Logs()[0]).size(), 1u);

  // Taken before the resize, so the delay measured below can only be overstated. Nothing has been
  // typed yet, which is why the last message in the log is the new size.
  const auto resized = support::Clock::now();
  child.Resize(120, 30);
  ASSERT_TRUE(streams.WaitFor(0, [&](const WsLog& log) { return sizes(log).size() == 2; }, 5s));
  WsLog log = streams.Logs()[0];
  EXPECT_EQ(sizes(log)[1], R"({"Width":120,"Height":30})");
  EXPECT_LT(log.messages.back().at - resized, 600ms);

  // With raw mode on, Ctrl-C is input for the remote command.
  child.Write("a\x03");
  EXPECT_EQ(child.Wait(), 0) << child.Out();
  EXPECT_THAT(child.Out(), HasSubstr("bye"));
  EXPECT_TRUE(SameMode(child.TerminalMode(), FreshTerminalMode()));
  std::string typed;
  for (const WsMessage& m : streams.WaitForEnd(0).messages) {
    // The two typed bytes may arrive in one message or in two, so they are joined before the
    // comparison.
    if (IsInput(m)) typed += m.payload.substr(1);
  }
  EXPECT_EQ(typed, "a\x03");
  EXPECT_EQ(On(kExecPath).at(0).body, "{\"command\":[\"bash\"],\"tty\":true}\n");
}

// Each message is written as it comes: a character split between two must still show whole, on
// standard output and on standard error. What the console draws is checked for the characters
// alone, since Wine's console draws with cursor codes of its own.
TEST_F(Exec, ACharacterSplitBetweenMessagesShowsWholeOnATerminal) {
  // The pairs C3 A9 and C3 BC are each cut between two messages, the first on standard output and
  // the second on standard error.
  Serve([](WsSession& s) {
    s.Send(2, "\x01" "caf\xc3");
    s.Send(2, "\x01\xa9!\n");
    s.Send(2, "\x02\xc3");
    s.Send(2, "\x02\xbc" "ber\n");
    s.Close(1000, "");
  });
  support::ChildProcess child = Program().StartOnTerminal(Args({"bash"}));
  EXPECT_EQ(child.Wait(), 0) << child.Out();
  EXPECT_THAT(child.Out(), HasSubstr("\xc3\xa9"));
  EXPECT_THAT(child.Out(), HasSubstr("\xc3\xbc"));
  // EF BF BD is U+FFFD, the replacement character, which would appear if half a character were
  // decoded by itself.
  EXPECT_THAT(child.Out(), Not(HasSubstr("\xef\xbf\xbd")));
}

TEST_F(Exec, InterruptOnATerminalRestoresTheModeAndEndsWithZero) {
  // No input is typed in this test, so the script never finds its text and never closes the
  // stream. Only the signal can end the session.
  Serve(UntilInput("never", ""));
  support::ChildProcess child = Program().StartOnTerminal(Args({"bash"}));
  // The size message goes out once raw mode is on.
  ASSERT_TRUE(platform.Streams().WaitFor(0, [](const WsLog& log) { return !log.messages.empty(); }, 10s));
  // A real signal to the process, unlike the Ctrl-C byte in the terminal test, which raw mode
  // passes on as input. The program has to restore the terminal on this path too, and still exit
  // with 0.
  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(SameMode(child.TerminalMode(), FreshTerminalMode()));
}

}  // namespace
