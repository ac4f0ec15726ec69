// exec and local-connect against hostile peers: a stream that is never opened, a message without
// end, connections whose set-up fails beside live ones, and too few descriptors or threads.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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
using support::WsLog;
using support::WsSession;
using testing::HasSubstr;

constexpr const char* kExecPath = "/v1/pipeline/projects/shop/stages/qa/components/web/exec";
constexpr const char* kForwardPath = "/v1/pipeline/projects/shop/stages/qa/components/db/port-forward";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The address space the process `pid` has mapped (VmSize), in KiB; -1 when it cannot be read.
long MappedKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  }
  return -1;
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
  // The program to run out of resources: the release build where this one is sanitized, since a
  // sanitized program cannot do so honestly. Its check of a virtual call probes memory through a
  // pipe, and without a descriptor reports an intact object as a wrong type; its address space
  // is terabytes, beyond any limit that leaves room for only a few threads. Empty where the
  // release build is missing.
  static std::string Unsanitized() {
#if defined(__SANITIZE_ADDRESS__) && defined(VANDREL_RELEASE_BINARY)
    if (support::WindowsProgram().empty()) return std::filesystem::exists(VANDREL_RELEASE_BINARY) ? VANDREL_RELEASE_BINARY : "";
#endif
    return support::ProgramUnderTest();
  }
  static constexpr const char* kNoReleaseProgram = "the release build is missing: scripts/setup builds it";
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
  // `size` clients connected at once, each of which has sent the byte "x".
  static std::vector<int> Crowd(unsigned short port, int size) {
    std::vector<int> clients;
    for (int i = 0; i < size; ++i) {
      clients.push_back(support::ConnectLoopback(port));
      EXPECT_GE(clients.back(), 0);
      // A client closed already may refuse the byte.
      support::SendAll(clients.back(), "x", 1);
    }
    return clients;
  }
  // A crowd of clients that each sent the byte "x", connected at once and held open, until each
  // has its byte back (served) or sees its connection end (closed), within one bounded wait.
  static std::pair<int, int> Settle(const std::vector<int>& clients) {
    int served = 0, closed = 0;
    const int crowd = static_cast<int>(clients.size());
    std::vector<bool> settled(clients.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (served + closed < crowd && std::chrono::steady_clock::now() < deadline) {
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
    return {served, closed};
  }
  // Whether a new client is served within ten seconds, tried again while the program has yet to
  // free what a crowd before it held.
  static bool EchoesOnceFree(unsigned short port) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      const int after = support::ConnectLoopback(port);
      const bool echoed = Echoes(after, "after the crowd");
      close(after);
      if (echoed) return true;
      std::this_thread::sleep_for(200ms);
    }
    return false;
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

// A platform (or a proxy) that takes the close message in and keeps still: the session ends on
// its own, the connection dropped.
TEST_F(HostilePeer, UnansweredCloseEndsExecAfterTenSeconds) {
  platform.Script("POST", kExecPath, Answer::Json(200, R"({"ws_uri":"/ws/exec/still"})"));
  platform.Streams().Stream("/v1/ws/exec/still", [](WsSession& s) { s.Ignore(); });
  support::ChildProcess child =
      Program().Start({"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--", "cat"});
  child.Write("hi\n");
  child.CloseInput();
  // Timed from the stream's start: the program's own start (Wine's, for the Windows build) is
  // no part of the wait.
  ASSERT_TRUE(platform.Streams().WaitFor(0, [](const WsLog&) { return true; }, 20s)) << child.Out();
  const auto opened = std::chrono::steady_clock::now();
  EXPECT_EQ(child.Wait(30s), 1) << child.Out();
  // Three seconds to the close message, ten for its answer.
  const auto took = std::chrono::steady_clock::now() - opened;
  EXPECT_GE(took, 12s);
  EXPECT_LT(took, 15s);
  EXPECT_THAT(child.Out(), HasSubstr("ERROR   the platform did not close the session within 10 s\n"));
  EXPECT_TRUE(platform.Streams().WaitFor(0, [](const WsLog& log) { return log.ended; }, 5s));
}

// Raw mode waits for the stream, so that Ctrl-C still ends a handshake that never comes.
TEST_F(HostilePeer, CtrlCEndsExecWhileItsStreamConnects) {
  platform.Script("POST", kExecPath, Answer::Json(200, R"({"ws_uri":"/ws/exec/silent"})"));
  platform.Streams().Silent("/v1/ws/exec/silent");
  support::ChildProcess child =
      Program().StartOnTerminal({"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--", "bash"});
  auto handshaking = [&] {
    for (const support::RecordedRequest& r : platform.Requests()) {
      if (r.path == "/v1/ws/exec/silent") return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!handshaking() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(handshaking()) << child.Out();
  const auto typed = std::chrono::steady_clock::now();
  child.Write("\x03");
  child.Wait(5s);
  EXPECT_FALSE(child.TimedOut());
  EXPECT_LT(std::chrono::steady_clock::now() - typed, 1s);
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
  const std::string program = Unsanitized();
  if (program.empty()) GTEST_SKIP() << kNoReleaseProgram;
  support::ChildProcess child = Program().OpenFiles(64).StartOther(program, ForwardArgs());
  const unsigned short port = ListeningPort(child);
  // More clients than the program has descriptors, all at once, each holding its connection.
  constexpr int kClients = 150;
  const std::vector<int> clients = Crowd(port, kClients);
  const auto [served, closed] = Settle(clients);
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
  EXPECT_TRUE(EchoesOnceFree(port)) << child.Out() << child.Err();
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 1) << child.Out();
  EXPECT_THAT(child.Out(), testing::EndsWith("  ERROR   Connection closed\n"));
}

// A crowd of clients while the program's address space has room for only a few threads' stacks:
// connections whose tasks cannot all start end alone, and the program goes on.
TEST_F(HostilePeer, TooFewThreadsEndThoseConnectionsWithoutEndingTheCommand) {
  if (!support::WindowsProgram().empty()) GTEST_SKIP() << "Wine maps and starts threads its own way";
  support::ServePortForward(platform, kForwardPath, "/v1", {echo.Port(), false, false});
  const std::string program = Unsanitized();
  if (program.empty()) GTEST_SKIP() << kNoReleaseProgram;
  std::vector<std::string> args = ForwardArgs();
  args.push_back("--debug");
  support::ChildProcess child = Program().StartOther(program, args);
  const unsigned short port = ListeningPort(child);
  // A connection served before the limit: the stacks and malloc arenas of its tasks stay the
  // program's, for the tasks after them.
  const int first = support::ConnectLoopback(port);
  ASSERT_TRUE(Echoes(first, "first")) << child.Out();
  close(first);
  platform.Streams().WaitForEnd(0);

  // Room for five and a half more stacks, less than a new malloc arena reserves (64 MiB): all the
  // crowd can have beyond what the first connection left is a few connections' stacks.
  rlimit stack{};
  ASSERT_EQ(prlimit(child.Pid(), RLIMIT_STACK, nullptr, &stack), 0);
  ASSERT_NE(stack.rlim_cur, RLIM_INFINITY);
  const rlim_t room = stack.rlim_cur * 11 / 2;
  ASSERT_LT(room, rlim_t{64} << 20);
  const long mapped = MappedKiB(child.Pid());
  ASSERT_GT(mapped, 0);
  const rlimit limit{static_cast<rlim_t>(mapped) * 1024 + room, RLIM_INFINITY};
  ASSERT_EQ(prlimit(child.Pid(), RLIMIT_AS, &limit, nullptr), 0);

  const auto start = std::chrono::steady_clock::now();
  constexpr int kClients = 40;
  const std::vector<int> clients = Crowd(port, kClients);
  const auto [served, closed] = Settle(clients);
  EXPECT_EQ(served + closed, kClients) << "served " << served << ", closed " << closed;
  EXPECT_GT(closed, 0);
  for (int fd : clients) close(fd);
  EXPECT_TRUE(EchoesOnceFree(port)) << child.Out() << child.Err();
  const auto elapsed = std::chrono::steady_clock::now() - start;

  const std::string out = child.Out();
  const int lines = Count(out, "  ERROR   Failed to forward port: too few resources to forward the connection from client: ");
  EXPECT_GE(lines, 1) << out;
  EXPECT_LE(lines, 1 + std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()) << out;
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 1) << child.Err();
  // Debug lines of the last relay may follow it.
  EXPECT_THAT(child.Out(), HasSubstr("  ERROR   Connection closed\n"));
}

}  // namespace
