// exec and local-connect against hostile peers: a stream that is never opened, a message without
// end, connections whose set-up fails beside live ones, and too few descriptors.

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/version/version.hpp"
#include "re2/re2.h"
#include "support/echo_server.hpp"
#include "support/port_forward_stream.hpp"
#include "support/tcp_service.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using support::Answer;
using support::WsSession;
using testing::HasSubstr;

constexpr const char* kExecPath = "/v1/pipeline/projects/shop/stages/qa/components/web/exec";
constexpr const char* kForwardPath = "/v1/pipeline/projects/shop/stages/qa/components/db/port-forward";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class HostilePeer : public testing::Test {
 protected:
  void SetUp() override {
    platform.Start();
    echo.Start();
  }
  void TearDown() override {
    platform.Stop();
    echo.Stop();
  }
  support::Vandrel Program() const { return support::Vandrel::Against(platform, home); }
  static std::vector<std::string> ForwardArgs() {
    return {"local-connect", "db", "8080", "-p", "shop", "-s", "qa", "--access-key", "k:s"};
  }
  static unsigned short ListeningPort(support::ChildProcess& child) {
    EXPECT_TRUE(child.WaitForOutput(" are forwarded to ", 10s)) << child.Out();
    int port = 0;
    EXPECT_TRUE(RE2::PartialMatch(child.Out(), R"(Connections to 127\.0\.0\.1:(\d+) )", &port)) << child.Out();
    return static_cast<unsigned short>(port);
  }
  // A connection that sends `text` and gets it back.
  static bool Echoes(int fd, const std::string& text) {
    return support::SendAll(fd, text.data(), text.size()) && support::ReadBytes(fd, text.size()) == text;
  }
  static bool SeesEnd(int fd) {
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char byte;
    return read(fd, &byte, 1) == 0;
  }

  support::FakePlatform platform;
  support::EchoServer echo;
  support::TempDir home;
};

TEST_F(HostilePeer, UnansweredHandshakeEndsExecAndRestoresTheTerminal) {
  platform.Script("POST", kExecPath, Answer::Json(200, R"({"ws_uri":"/ws/exec/silent"})"));
  platform.Streams().Silent("/v1/ws/exec/silent");
  const auto start = std::chrono::steady_clock::now();
  support::ChildProcess child =
      Program().StartOnTerminal({"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--", "bash"});
  EXPECT_EQ(child.Wait(version::StreamHandshakeLimit() + 10s), 1) << child.Out();
  EXPECT_GE(std::chrono::steady_clock::now() - start, version::StreamHandshakeLimit());
  EXPECT_THAT(child.Out(), HasSubstr("ERROR   websocket handshake: no answer within " +
                                     std::to_string(version::StreamHandshakeLimit().count()) + "s"));
  // Back in line mode: the terminal echoes and waits for whole lines again.
  EXPECT_TRUE(child.TerminalMode().c_lflag & ICANON);
  EXPECT_TRUE(child.TerminalMode().c_lflag & ECHO);
}

TEST_F(HostilePeer, MessageWithoutEndClosesTheStreamWith1009) {
  platform.Script("POST", kExecPath, Answer::Json(200, R"({"ws_uri":"/ws/exec/huge"})"));
  platform.Streams().Stream("/v1/ws/exec/huge", [](WsSession& s) {
    // The client's close comes while the sending goes on.
    std::thread reader([&] { s.Read(); });
    // A binary frame that declares 2^40 bytes, and then as many as the client takes.
    std::string header = {'\x82', '\x7f', 0, 0, 1, 0, 0, 0, 0, 0};
    const std::string data(1 << 20, '\x01');
    if (s.SendRaw(header)) {
      for (int i = 0; i < 256 && s.SendRaw(data); ++i) {
      }
    }
    reader.join();
  });
  // GNU time reports the peak resident memory on standard error.
  support::RunResult result = Program().RunOther(
      "/usr/bin/time", {"-f", "peak %M KiB", support::ProgramUnderTest(), "exec", "web", "-p", "shop", "-s", "qa", "--access-key",
                        "k:s", "--", "cat"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.out, HasSubstr("ERROR   websocket message larger than 64 MiB"));
  EXPECT_EQ(platform.Streams().WaitForEnd(0).closeCode, 1009);
  long peakKiB = 0;
  ASSERT_TRUE(RE2::PartialMatch(result.err, R"(peak (\d+) KiB)", &peakKiB)) << result.err;
  RecordProperty("peak_kib", std::to_string(peakKiB));
  // The sanitizers' own share included; far below what the frame declares.
  EXPECT_LT(peakKiB, 512 * 1024);
}

TEST_F(HostilePeer, FailedSetUpEndsThatConnectionOnly) {
  struct Case {
    const char* name;
    Answer answer;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"platform message", Answer::Json(400, R"({"messages":[{"type":"error","message":"nope"}]})"),
       "  ERROR   Failed to forward port: nope\n"},
      {"body not JSON", Answer::Json(200, "<html>"), "  ERROR   Failed to forward port"},
      {"unusable ws_uri", Answer::Json(200, R"({"ws_uri":"/ws/ pf","port":8080})"), "  ERROR   Failed to parse websocket url: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second request of each run fails; the others get streams.
    platform.Handle("POST", kForwardPath, [&, n = std::make_shared<int>(0)](const support::RecordedRequest&) {
      static std::mutex mu;
      std::lock_guard<std::mutex> lock(mu);
      if (++*n == 2) return c.answer;
      const std::string uri = "/ws/pf/" + std::to_string(*n);
      platform.Streams().Stream("/v1" + uri, support::PortForwardStream({echo.Port(), false, false}));
      return Answer::Json(200, "{\"ws_uri\":\"" + uri + "\",\"port\":8080}");
    });
    support::ChildProcess child = Program().Start(ForwardArgs());
    const unsigned short port = ListeningPort(child);
    const int live = support::ConnectLoopback(port);
    ASSERT_TRUE(Echoes(live, "live")) << child.Out() << child.Err();
    const int failing = support::ConnectLoopback(port);
    EXPECT_TRUE(SeesEnd(failing));
    close(failing);
    EXPECT_TRUE(child.WaitForOutput(c.line, 5s)) << child.Out();
    EXPECT_TRUE(Echoes(live, "still live"));
    close(live);
    const int next = support::ConnectLoopback(port);
    EXPECT_TRUE(Echoes(next, "next"));
    close(next);
    child.Signal(support::StopSignal());
    EXPECT_EQ(child.Wait(), 1);
  }
}

TEST_F(HostilePeer, TooFewDescriptorsCloseNewClientsAtOnceWithoutEndingTheCommand) {
  support::ServePortForward(platform, kForwardPath, "/v1", {echo.Port(), false, false});
  // A sanitized program cannot run out of descriptors honestly: its check of a virtual call
  // probes memory through a pipe, and without one reports an intact object as a wrong type.
  std::string program = support::ProgramUnderTest();
#if defined(__SANITIZE_ADDRESS__) && defined(VANDREL_RELEASE_BINARY)
  if (support::WindowsProgram().empty()) {
    program = VANDREL_RELEASE_BINARY;
    if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not built: scripts/setup builds it";
  }
#endif
  support::ChildProcess child = Program().OpenFiles(64).StartOther(program, ForwardArgs());
  const unsigned short port = ListeningPort(child);
  // More clients than the program has descriptors, all at once, each holding its connection.
  constexpr int kClients = 150;
  std::vector<int> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(support::ConnectLoopback(port));
    ASSERT_GE(clients.back(), 0);
    // A client closed already may refuse the byte.
    support::SendAll(clients.back(), "x", 1);
  }
  // Each gets its byte back or sees its connection end, all within one bounded wait.
  int served = 0, closed = 0;
  std::vector<bool> settled(clients.size(), false);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (served + closed < kClients && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> waiting;
    std::vector<size_t> which;
    for (size_t i = 0; i < clients.size(); ++i) {
      if (settled[i]) continue;
      waiting.push_back({clients[i], POLLIN, 0});
      which.push_back(i);
    }
    if (poll(waiting.data(), waiting.size(), 200) <= 0) continue;
    for (size_t k = 0; k < waiting.size(); ++k) {
      if (waiting[k].revents == 0) continue;
      char byte = 0;
      const ssize_t n = recv(waiting[k].fd, &byte, 1, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      settled[which[k]] = true;
      ++(n == 1 && byte == 'x' ? served : closed);
    }
  }
  EXPECT_EQ(served + closed, kClients) << "served " << served << ", closed " << closed;
  EXPECT_GT(served, 0);
  EXPECT_GT(closed, 0);
  // One error line for each run of closed connections, not one for each.
  const std::string out = child.Out();
  const int runs = Count(out, "too many open files");
  EXPECT_GE(runs, 1) << out;
  EXPECT_LE(runs, Count(out, "New connection from client") + 1) << out;
  for (int fd : clients) close(fd);

  // Once the crowd is gone, a new client is served again (its descriptors come free as the
  // relays of the others end).
  bool echoed = false;
  for (int attempt = 0; attempt < 50 && !echoed; ++attempt) {
    const int after = support::ConnectLoopback(port);
    echoed = Echoes(after, "after the crowd");
    close(after);
    if (!echoed) std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(echoed) << child.Out() << child.Err();
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 1) << child.Out();
  EXPECT_THAT(child.Out(), testing::EndsWith("  ERROR   Connection closed\n"));
}

}  // namespace
