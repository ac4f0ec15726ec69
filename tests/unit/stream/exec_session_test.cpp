#include "stream/exec_session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "stream/address.hpp"
#include "support/fake_platform.hpp"
#include "support/pipe_ends.hpp"
#include "support/task_starts.hpp"
#include "ws/errors.hpp"

namespace {

using namespace std::chrono_literals;
using support::WsSession;

// The session's three standard streams as pipes the test holds the other ends of.
struct Pipes {
  support::PipeEnds in, out, err;
};

class ExecSession : public ::testing::Test {
 protected:
  void SetUp() override { platform_.Start(); }
  void TearDown() override { platform_.Stop(); }

  // The session on pipes, with `console` as its console's size when set.
  vandrel::Error Run(const std::string& path, Pipes& pipes, stream::ExecTiming timing = Fast(),
                     stream::ReadConsoleSize console = {}, stream::TaskStarter start = stream::StartTask,
                     stream::OutputWriter* outWriter = nullptr, stream::OutputWriter* errWriter = nullptr) {
    ws::RoundTripResult dialed = ws::RoundTrip(ws::ParseURL("ws://127.0.0.1:" + std::to_string(platform_.Port()) + path).value);
    EXPECT_FALSE(dialed.err) << dialed.err.Message();
    if (dialed.err) return dialed.err;
    vandrel::Error err = stream::wsCallback(dialed.conn, {pipes.in.ReadEnd(), pipes.out.WriteEnd(), pipes.err.WriteEnd(),
                                                          timing, std::move(console), {}, std::move(start), outWriter,
                                                          errWriter});
    dialed.close();
    return err;
  }
  static stream::ExecTiming Fast() { return {std::chrono::milliseconds(150), std::chrono::milliseconds(400), 20ms}; }

  support::FakePlatform platform_;
};

TEST(StreamAddress, ChangesOnlyTheScheme) {
  EXPECT_EQ(stream::StreamAddress("http://127.0.0.1:9/v1", "/ws/exec/abc"), "ws://127.0.0.1:9/v1/ws/exec/abc");
  EXPECT_EQ(stream::StreamAddress("https://api.example.com/v1", "/ws/x"), "wss://api.example.com/v1/ws/x");
  EXPECT_EQ(stream::StreamAddress("https://http.example.com/http/v1", "/ws/x"), "wss://http.example.com/http/v1/ws/x");
  EXPECT_EQ(stream::StreamAddress("HTTP://h/v1", "/ws/x"), "ws://h/v1/ws/x");
  EXPECT_EQ(stream::StreamAddress("ftp://h/v1", "/ws/x"), "ftp://h/v1/ws/x");
}

// The platform's side echoes what comes on channel 0 back on channel 1, as `cat` would, until the
// client closes.
TEST_F(ExecSession, RelaysInputAndOutputThenClosesAfterTheEndOfInput) {
  platform_.Streams().Stream("/x", [](WsSession& s) {
    s.Send(2, "\x02" "done\n");
    while (std::optional<support::WsMessage> m = s.Read()) {
      if (m->opcode == 2 && m->payload.size() > 1 && m->payload[0] == '\0') s.Send(2, "\x01" + m->payload.substr(1));
    }
  });
  Pipes pipes;
  std::string input;
  for (int i = 0; input.size() < 10000; ++i) input += std::to_string(i) + ",";
  input.resize(10000);
  support::Clock::time_point endOfInput{};
  std::thread feeder([&] {
    EXPECT_TRUE(pipes.in.Write(input));
    endOfInput = support::Clock::now();
    pipes.in.CloseWrite();
  });
  const auto start = support::Clock::now();
  vandrel::Error err = Run("/x", pipes);
  feeder.join();
  EXPECT_TRUE(ws::IsNormalEnd(err)) << err.Message();
  EXPECT_EQ(pipes.out.Drain(), input);
  EXPECT_EQ(pipes.err.Drain(), "done\n");

  support::WsLog log = platform_.Streams().WaitForEnd(0);
  std::string sent;
  std::vector<support::Clock::time_point> keepalives;
  for (const auto& m : log.messages) {
    if (m.opcode == 1) {
      EXPECT_EQ(m.payload, "F");
      keepalives.push_back(m.at);
      continue;
    }
    ASSERT_GE(m.payload.size(), 2u);
    ASSERT_LE(m.payload.size(), 4096u);
    EXPECT_EQ(m.payload[0], '\0');
    sent += m.payload.substr(1);
  }
  EXPECT_EQ(sent, input);
  ASSERT_EQ(log.closeCode, 1001);
  EXPECT_EQ(log.closeReason, "eof");
  // The close waits its delay after the end of input, which the session cannot see before the
  // test makes it; how late the fake receives it says only that it came at all.
  EXPECT_GE(log.closeAt - endOfInput, 400ms);
  EXPECT_LE(log.closeAt - endOfInput, 5s);
  ASSERT_FALSE(keepalives.empty());
  EXPECT_GE(keepalives.front() - start, 140ms);
}

TEST_F(ExecSession, PlatformFramesEndTheSession) {
  struct Case {
    const char* name;
    std::function<void(WsSession&)> script;
    std::string error;  // empty: a normal end
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {"output then close 1000",
       [](WsSession& s) {
         s.Send(2, "\x01hi");
         s.Send(2, "\x02" "er");
         s.Send(2, "\x01");
         s.Close(1000, "");
       },
       "", "hi", "er"},
      {"text message", [](WsSession& s) { s.Send(1, "x"); s.Read(); }, "Received unexpected websocket message", "", ""},
      {"unknown channel", [](WsSession& s) { s.Send(2, "\x07z"); s.Read(); }, "Unknown stream type: 7", "", ""},
      {"server error", [](WsSession& s) { s.Send(2, "\x03" "boom"); s.Read(); }, "Error from server: boom", "", ""},
      {"close 1001", [](WsSession& s) { s.Close(1001, ""); }, "", "", ""},
      {"dropped connection", [](WsSession& s) { s.Abort(); }, "", "", ""},
      {"close 4000", [](WsSession& s) { s.Close(4000, "gone"); }, "websocket closed with code 4000: gone", "", ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string path = "/case" + std::to_string(i);
    platform_.Streams().Stream(path, c.script);
    Pipes pipes;
    vandrel::Error err = Run(path, pipes);
    if (c.error.empty()) {
      EXPECT_TRUE(ws::IsNormalEnd(err)) << err.Message();
    } else {
      EXPECT_EQ(err.Message(), c.error);
      EXPECT_FALSE(ws::IsNormalEnd(err));
    }
    EXPECT_EQ(pipes.out.Drain(), c.out);
    EXPECT_EQ(pipes.err.Drain(), c.err);
  }
}

// The platform takes the close message in and never answers: the session gives up its wait after
// closeAnswer; one that answers ends the session in order.
TEST_F(ExecSession, CloseLeftUnansweredEndsTheSessionAfterItsWait) {
  platform_.Streams().Stream("/still", [](WsSession& s) { s.Ignore(); });
  platform_.Streams().Stream("/answers", [](WsSession& s) {
    while (s.Read()) {
    }
  });
  stream::ExecTiming timing = Fast();
  timing.closeAnswer = 1s;
  Pipes still;
  still.in.CloseWrite();
  const auto start = support::Clock::now();
  vandrel::Error err = Run("/still", still, timing);
  EXPECT_EQ(err.Message(), "the platform did not close the session within 1 s");
  EXPECT_GE(support::Clock::now() - start, 1400ms);
  EXPECT_TRUE(platform_.Streams().WaitFor(0, [](const support::WsLog& log) { return log.ended; }, 5s));

  Pipes answers;
  answers.in.CloseWrite();
  EXPECT_TRUE(ws::IsNormalEnd(Run("/answers", answers, timing)));
}

// Stands in for the program's console writer: keeps each write, and the end as "end".
class RecordingOutput final : public stream::OutputWriter {
 public:
  explicit RecordingOutput(const char* refused = "") : refused_(refused) {}

  vandrel::Error Write(std::string_view bytes) override { return Record(std::string(bytes)); }
  vandrel::Error End() override { return Record("end"); }

  std::vector<std::string> calls;

 private:
  vandrel::Error Record(std::string call) {
    const bool refuse = call == refused_;
    calls.push_back(std::move(call));
    return refuse ? vandrel::NewError("Broken pipe") : vandrel::Error();
  }

  std::string refused_;
};

// Each message's bytes go to the writer as they came, the halves of a split character among
// them, and the writer hears of the end once, whichever way the session ends; the descriptors get
// nothing.
TEST_F(ExecSession, OutputWritersTakeEachMessageAndTheEnd) {
  platform_.Streams().Stream("/written", [](WsSession& s) {
    s.Send(2, "\x01" "caf\xc3");
    s.Send(2, "\x01\xa9!");
    s.Send(2, "\x02" "e");
    s.Close(1000, "");
  });
  platform_.Streams().Stream("/failed", [](WsSession& s) {
    s.Send(2, "\x01" "a");
    s.Send(2, "\x03" "boom");
    s.Read();
  });
  Pipes pipes;
  RecordingOutput out, err;
  EXPECT_TRUE(ws::IsNormalEnd(Run("/written", pipes, Fast(), {}, stream::StartTask, &out, &err)));
  EXPECT_EQ(out.calls, (std::vector<std::string>{"caf\xc3", "\xa9!", "end"}));
  EXPECT_EQ(err.calls, (std::vector<std::string>{"e", "end"}));
  EXPECT_EQ(pipes.out.Drain(), "");
  EXPECT_EQ(pipes.err.Drain(), "");

  Pipes failedPipes;
  RecordingOutput failedOut;
  EXPECT_EQ(Run("/failed", failedPipes, Fast(), {}, stream::StartTask, &failedOut).Message(), "Error from server: boom");
  EXPECT_EQ(failedOut.calls, (std::vector<std::string>{"a", "end"}));
  EXPECT_EQ(failedPipes.err.Drain(), "");
}

// A writer's failure is the session's, named after the stream, as a descriptor's is.
TEST_F(ExecSession, AFailedOutputWriterEndsTheSession) {
  struct Case {
    const char* refused;
    std::string error;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"first", "cannot write to standard output: Broken pipe", {"first", "end"}},
      {"end", "cannot write to standard output: Broken pipe", {"first", "second", "end"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.refused);
    const std::string path = "/refusing" + std::to_string(i);
    platform_.Streams().Stream(path, [](WsSession& s) {
      s.Send(2, "\x01" "first");
      s.Send(2, "\x01" "second");
      s.Close(1000, "");
    });
    Pipes pipes;
    RecordingOutput out(c.refused);
    EXPECT_EQ(Run(path, pipes, Fast(), {}, stream::StartTask, &out).Message(), c.error);
    EXPECT_EQ(out.calls, c.calls);
  }
}

// The platform ends the session while standard input is still open: the input task has stopped
// by the time the session returns, so it takes nothing that is typed later.
TEST_F(ExecSession, EndsWithNoTaskLeftOnStandardInput) {
  platform_.Streams().Stream("/end", [](WsSession& s) { s.Close(1000, ""); });
  Pipes pipes;
  EXPECT_TRUE(ws::IsNormalEnd(Run("/end", pipes)));
  ASSERT_TRUE(pipes.in.Write("late"));
  EXPECT_EQ(pipes.in.ReadWithin(5s), "late");
}

// The input, size or keepalive task (started in that order) cannot start: the session ends with
// the failure before it reads anything, and the tasks that did start, the input task waiting on
// standard input among them, have been stopped and joined.
TEST_F(ExecSession, ATaskThatCannotStartEndsTheSessionWithAnError) {
  auto console = [](std::string& json) {
    json = R"({"Width":80,"Height":24})";
    return vandrel::Error();
  };
  for (int refused : {1, 2, 3}) {
    SCOPED_TRACE(refused);
    const std::string path = "/refused" + std::to_string(refused);
    platform_.Streams().Stream(path, [](WsSession& s) {
      s.Send(2, "\x01unread");
      while (s.Read()) {
      }
    });
    Pipes pipes;
    support::TaskStarts starts(refused);
    vandrel::Error err = Run(path, pipes, Fast(), console, starts.Starter());
    EXPECT_EQ(err.Message(), "Failed to execute command: no thread left");
    EXPECT_EQ(starts.Started(), refused - 1);
    EXPECT_EQ(starts.Ended(), starts.Started());
    EXPECT_EQ(pipes.out.Drain(), "");
    EXPECT_TRUE(platform_.Streams().WaitForEnd(static_cast<size_t>(refused - 1)).droppedWithoutClose);
  }
}

}  // namespace
