// "vandrel local-connect" forwarding real TCP connections through the fake platform's
// port-forward streams to a local echo server.

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "re2/re2.h"
#include "support/echo_server.hpp"
#include "support/fake_oidc.hpp"
#include "support/port_forward_stream.hpp"
#include "support/tcp_service.hpp"
#include "support/tls_front.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using support::Answer;
using support::WsLog;
using support::WsMessage;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// Runs the program in the background, connects TCP clients to the port it listens on, and checks
// that their bytes reach an echo server through a stream and come back. A test first decides how
// the platform answers the port-forward request, then starts the program, waits for its success
// line, and only then connects. Each connection makes a port-forward request of its own, and the
// answer names the stream to open. Faults are put into one of these steps to see whether they end
// that connection or the whole process. An interrupted process ends with exit code 1.
constexpr const char* kForwardPath = "/v1/pipeline/projects/shop/stages/qa/components/db/port-forward";

// A port nothing listens on right now.
unsigned short FreePort() {
  // The address has port 0, which asks the system to pick a free port; getsockname then tells
  // which one. The socket is closed before returning, so nothing reserves the port for the caller.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Must hold the buffer's size before the call, as getsockname reads it and then overwrites it.
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// True when the peer ends the connection (rather than the read timing out).
bool SeesEnd(int fd) {
  // Five seconds at most, so a connection that is wrongly kept open fails the test instead of
  // hanging it.
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  char byte;
  // Only an orderly end gives 0. A timeout or a reset gives -1 and a waiting byte gives 1, and
  // both count as no end.
  return read(fd, &byte, 1) == 0;
}

// A run of 26 characters from `first`, repeated to the given size, so lost or reordered bytes show
// up in a comparison. With 'a', byte 27 is 'a' again.
std::string Pattern(size_t size, char first) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(first + i % 26);
  return text;
}

// Holds the platform, the echo server and the helpers for starting the program and acting as its
// client. The derived fixture below reuses all of it with a stored login.
class LocalConnect : public testing::Test {
 protected:
  void SetUp() override {
    platform.Start();
    echo.Start();
  }
  // The platform goes first: its handlers use the echo server and the mutex of this object, which
  // are destroyed only after TearDown.
  void TearDown() override {
    platform.Stop();
    echo.Stop();
  }

  // Puts the port spec right behind the component name, where it is a positional argument. An
  // empty spec leaves the port out altogether.
  static std::vector<std::string> Args(std::vector<std::string> spec, bool accessKey) {
    std::vector<std::string> args = {"local-connect", "db"};
    args.insert(args.end(), spec.begin(), spec.end());
    for (const char* word : {"-p", "shop", "-s", "qa"}) args.push_back(word);
    if (accessKey) {
      args.push_back("--access-key");
      args.push_back("k:s");
    }
    return args;
  }
  // In the background, with the test's home.
  support::ChildProcess Start(std::vector<std::string> spec, bool accessKey = true) const {
    // All processes of a test share its home directory, so a config written there beforehand is
    // the one they read.
    return support::Vandrel::Against(platform, home).Start(Args(std::move(spec), accessKey));
  }
  // Waits for the success line and gives the port it names.
  static unsigned short ListeningPort(support::ChildProcess& child) {
    // The line appears once the program listens, so a client that connects after this call finds
    // the port open.
    EXPECT_TRUE(child.WaitForOutput(" are forwarded to ", 10s)) << child.Out();
    int port = 0;
    // A spec without a colon names no local port, so the test has to learn it from this line.
    // Without a match the port stays 0, and the client's connection then fails.
    EXPECT_TRUE(RE2::PartialMatch(child.Out(), R"(Connections to 127\.0\.0\.1:(\d+) )", &port)) << child.Out();
    return static_cast<unsigned short>(port);
  }
  // The requests with exactly this path, in the order received. It returns copies, so the result
  // does not grow while the program goes on.
  std::vector<support::RecordedRequest> On(const std::string& path) const {
    std::vector<support::RecordedRequest> out;
    for (auto& r : platform.Requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }
  // A client that sends `text` and gets it back through the forward.
  static void EchoesThrough(unsigned short port, const std::string& text) {
    // The ASSERT lines leave only this helper and not the calling test, and they need a function
    // that returns void.
    const int fd = support::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(support::SendAll(fd, text.data(), text.size()));
    EXPECT_EQ(support::ReadBytes(fd, text.size()), text);
    close(fd);
  }

  // The port-forward request names `firstUri` as the first client's stream, and a stream to the
  // echo server for every other client.
  void ForwardWithFirstStreamAt(const std::string& firstUri) {
    // The counter is shared because the handler outlives this call and may be copied, and all
    // copies must count together. firstUri is captured by value for the same reason.
    platform.Handle("POST", kForwardPath, [this, firstUri, asked = std::make_shared<int>(0)](const support::RecordedRequest&) {
      // Requests of several clients may be handled at once, and the counter has no protection of
      // its own.
      std::lock_guard<std::mutex> lock(mu);
      // The first request gets firstUri, the second and later ones the working stream. If firstUri
      // is the working stream too, the fault has to come from somewhere else, as in the
      // certificate test.
      const std::string uri = ++*asked == 1 ? firstUri : "/ws/pf/ok";
      if (uri == "/ws/pf/ok") {
        // Registered before the answer is sent, so the stream exists when the program opens it.
        // The answer's URI lacks the "/v1" that the program puts in front.
        platform.Streams().Stream("/v1/ws/pf/ok", support::PortForwardStream({echo.Port(), false, false}));
      }
      return Answer::Json(200, R"({"ws_uri":")" + uri + R"(","port":8080})");
    });
  }
  // The first client's connection ends, the user sees why on one line with `cause`, and the next
  // client is served.
  static void FirstClientClosedWithItsCauseAndTheNextServed(support::ChildProcess& child, const std::string& cause) {
    const unsigned short port = ListeningPort(child);
    // This client must be seen off before the second one connects, because the handler tells them
    // apart only by the order of their requests.
    const int refused = support::ConnectLoopback(port);
    ASSERT_GE(refused, 0);
    EXPECT_TRUE(SeesEnd(refused));
    close(refused);
    // A full exchange through the same port shows that the listener survived the first client's
    // failure.
    EchoesThrough(port, "second");
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 1);
    EXPECT_THAT(child.Out(), EndsWith("  ERROR   Connection closed\n"));
    int clientPort = 0;
    // PartialMatch takes the leftmost match, so this is the port of the first client although the
    // second has been logged too.
    ASSERT_TRUE(RE2::PartialMatch(child.Out(), R"(New connection from client: (\d+) )", &clientPort)) << child.Out();
    const std::string line = "ERROR   Failed to open the stream for client " + std::to_string(clientPort) + ": ";
    const std::string out = child.Out();
    ASSERT_THAT(out, HasSubstr(line));
    const size_t causeAt = out.find(line) + line.size();
    // Cuts out the text from the end of the prefix to the line break, so the cause must stand on
    // the same line and not somewhere later in the output.
    EXPECT_THAT(out.substr(causeAt, out.find('\n', causeAt) - causeAt), HasSubstr(cause));
    // First and last occurrence are the same, so the failure was reported exactly once.
    EXPECT_EQ(out.find("Failed to open the stream"), out.rfind("Failed to open the stream"));
  }

  support::FakePlatform platform;
  support::EchoServer echo;
  support::TempDir home;
  // Guards the request counters that the platform's handlers change.
  std::mutex mu;
};

// Follows one connection from end to end: the success line, the echoed bytes, the messages on the
// stream, the request body and the ending.
TEST_F(LocalConnect, ForwardsATcpExchangeInSmallMessages) {
  support::ServePortForward(platform, kForwardPath, "/v1", {echo.Port(), false, false});
  const unsigned short port = FreePort();
  // The number before the colon is the local port, the one behind it the remote port. Giving the
  // local port lets the whole success line be compared.
  support::ChildProcess child = Start({std::to_string(port) + ":8080"});
  ASSERT_TRUE(child.WaitForOutput("\n", 10s));
  EXPECT_EQ(child.Out(), " SUCCESS  Connections to 127.0.0.1:" + std::to_string(port) +
                             " are forwarded to shop/qa/db:8080\n");

  const int fd = support::ConnectLoopback(port);
  ASSERT_GE(fd, 0);
  sockaddr_in self{};
  socklen_t size = sizeof self;
  // The client's own port, picked by the system on connecting, is what the program sees as the
  // peer's port and prints in its log line.
  getsockname(fd, reinterpret_cast<sockaddr*>(&self), &size);
  // Larger than one message may be: 3000 bytes need at least three messages of up to 1024, such as
  // 1024, 1024 and 952.
  const std::string input = Pattern(3000, 'a');
  ASSERT_TRUE(support::SendAll(fd, input.data(), input.size()));
  EXPECT_EQ(support::ReadBytes(fd, input.size()), input);
  EXPECT_THAT(child.Out(), HasSubstr(" INFO  New connection from client: " + std::to_string(ntohs(self.sin_port)) +
                                     " to db:8080\n"));
  close(fd);

  // The client is closed first, which ends its stream; only then is the log of messages complete.
  WsLog log = platform.Streams().WaitForEnd(0);
  EXPECT_EQ(log.handshake.path, "/v1/ws/pf/1");
  // The upgrade carries no credentials; the access key is not passed on to the stream.
  EXPECT_EQ(log.handshake.Header("Authorization"), "");
  std::string sent;
  for (const WsMessage& m : log.messages) {
    // Opcode 2 is a binary message, so the bytes need not be valid UTF-8.
    EXPECT_EQ(m.opcode, 2);
    EXPECT_LE(m.payload.size(), 1024u);
    sent += m.payload;
  }
  // How the input is split is left open, as TCP keeps no boundaries. Only the joined payloads must
  // equal it.
  EXPECT_EQ(sent, input);
  ASSERT_EQ(On(kForwardPath).size(), 1u);
  // The body names the remote port only, and it ends with a line break.
  EXPECT_EQ(On(kForwardPath)[0].body, "{\"port\":8080}\n");

  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_THAT(child.Out(), EndsWith("\n  ERROR   Connection closed\n"));
}

TEST_F(LocalConnect, SeveralConnectionsAtOnceStayApart) {
  support::ServePortForward(platform, kForwardPath, "/v1", {echo.Port(), false, false});
  // Without a port spec the success line names no remote port either, and each request body is the
  // empty object checked further down.
  support::ChildProcess child = Start({});
  const unsigned short port = ListeningPort(child);
  EXPECT_THAT(child.Out(), EndsWith(" are forwarded to shop/qa/db\n"));

  std::vector<int> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(support::ConnectLoopback(port));
    ASSERT_GE(clients.back(), 0);
  }
  // Interleaved writes: each connection must get back only its own bytes.
  std::vector<std::string> expected(clients.size());
  for (int round = 0; round < 4; ++round) {
    for (size_t i = 0; i < clients.size(); ++i) {
      // Each part starts at a different letter: A to D for the first client, K to N for the
      // second, U to X for the third. Bytes that reach the wrong connection therefore break the
      // comparison.
      const std::string part = Pattern(700, static_cast<char>('A' + 10 * i + round));
      expected[i] += part;
      ASSERT_TRUE(support::SendAll(clients[i], part.data(), part.size()));
    }
  }
  // Reading starts only after all writes, so each client has to get its four parts, 2800 bytes, in
  // the order it sent them.
  for (size_t i = 0; i < clients.size(); ++i) {
    EXPECT_EQ(support::ReadBytes(clients[i], expected[i].size()), expected[i]) << i;
    close(clients[i]);
  }
  for (const auto& request : On(kForwardPath)) EXPECT_EQ(request.body, "{}\n");
  // One request per connection, so no two clients share a stream.
  EXPECT_EQ(On(kForwardPath).size(), 3u);
  child.Signal(support::StopSignal());
  EXPECT_EQ(child.Wait(), 1);
}

TEST_F(LocalConnect, PlatformEndingAStreamEndsItsConnectionOnly) {
  // Text messages carry data as well.
  support::ServePortForward(platform, kForwardPath, "/v1", {echo.Port(), true, true});
  support::ChildProcess child = Start({"8080"});
  const unsigned short port = ListeningPort(child);
  // The second round shows that the program still accepts clients after the first stream has
  // ended.
  for (int i = 0; i < 2; ++i) {
    const int fd = support::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(support::SendAll(fd, "hello", 5));
    EXPECT_EQ(support::ReadBytes(fd, 5), "hello");
    // The client has not closed anything, so this end can only come from the other side.
    EXPECT_TRUE(SeesEnd(fd));
    close(fd);
  }
}

TEST_F(LocalConnect, RefusedUpgradeClosesThatConnectionAndTheNextOneWorks) {
  // The first stream is not served: its upgrade gets 404.
  ForwardWithFirstStreamAt("/ws/pf/none");
  support::ChildProcess child = Start({"8080"});
  // The upgrade's status has to reach the user as the cause.
  FirstClientClosedWithItsCauseAndTheNextServed(child, "404");
}

TEST_F(LocalConnect, CertificateFaultOnAStreamClosesThatConnectionAndTheNextOneWorks) {
  // The port-forward request and the later streams meet the trusted certificate; the first
  // stream's connection, the program's second, one that nobody trusts.
  support::TlsFront front(platform.Port(), home / "front.pem", {2});
  front.Start();
  ForwardWithFirstStreamAt("/ws/pf/ok");
  // Built by hand because Start leads to the plain platform address. Here the endpoint is the TLS
  // front, and SSL_CERT_FILE makes the program trust the front's own certificate.
  support::ChildProcess child = support::Vandrel(home)
                                    .Endpoint(front.Address() + "/v1")
                                    .Env("SSL_CERT_FILE", home / "front.pem")
                                    .Start(Args({"8080"}, true));
  FirstClientClosedWithItsCauseAndTheNextServed(child, "certificate");
  front.Stop();
}

// A bad spec or a busy port ends the command at once with exit code 1, before any client could
// connect.
TEST_F(LocalConnect, BadPortsAndTakenListenersEndWithOne) {
  struct Case {
    std::vector<std::string> spec;
    std::string out;
  };
  // This socket listens until the loop is over, so the port in the last case is really in use when
  // the program tries to bind it.
  const int taken = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  socklen_t size = sizeof address;
  getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string takenPort = std::to_string(ntohs(address.sin_port));
  // A lone value is taken as the remote port; in a pair the left side is the local port and the
  // right side the remote one. The text behind each prefix gives the detail and is not compared.
  const std::vector<Case> cases = {
      {{"abc"}, "  ERROR   Failed to remote parse port: "},
      {{"x:80"}, "  ERROR   Failed to parse local port: "},
      {{"80:y"}, "  ERROR   Failed to parse remote port: "},
      {{takenPort + ":80"}, "  ERROR   Failed to listen: listen tcp 127.0.0.1:" + takenPort + ": "},
  };
  for (const Case& c : cases) {
    // Runs to the end instead of in the background, since the program has to stop without a
    // signal.
    support::RunResult result = support::Vandrel::Against(platform).Run(Args(c.spec, true));
    EXPECT_EQ(result.exitCode, 1) << c.spec[0];
    EXPECT_THAT(result.out, testing::StartsWith(c.out));
  }
  close(taken);
  // No request in any case: the spec is parsed and the listener opened before the platform is
  // asked for anything.
  EXPECT_TRUE(platform.Requests().empty());
}

// A refusal with a message costs only the connection that asked, in contrast to a 401, which ends
// the process in the tests below.
TEST_F(LocalConnect, PlatformMessageEndsThatConnectionOnly) {
  platform.Script("POST", kForwardPath, Answer::Json(400, R"({"messages":[{"type":"error","message":"nope"}]})"));
  support::ChildProcess child = Start({"8080"});
  const unsigned short port = ListeningPort(child);
  const int fd = support::ConnectLoopback(port);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(SeesEnd(fd));
  close(fd);
  // The output is waited for, because the client may see its connection end before the line has
  // arrived.
  EXPECT_TRUE(child.WaitForOutput("  ERROR   Failed to forward port: nope\n", 5s)) << child.Out();
  // The listener goes on.
  const int next = support::ConnectLoopback(port);
  EXPECT_TRUE(SeesEnd(next));
  close(next);
  child.Signal(support::StopSignal());
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_THAT(child.Out(), EndsWith("  ERROR   Connection closed\n"));
}

// Logged in through the fake identity provider rather than with an access key.
class LocalConnectLoggedIn : public LocalConnect {
 protected:
  // The base starts the platform before the identity provider's endpoint is written into the
  // config.
  void SetUp() override {
    LocalConnect::SetUp();
    std::filesystem::create_directories(home.Path() + "/.vandrel");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and complete before any program reads it.
    std::ofstream(home.Path() + "/.vandrel/config.json")
        << nlohmann::json{{"active_config", "default"},
                          {"configs", {{"default", {{"endpoint", oidc.Endpoint()}}}}},
                          {"token",
                           {{"id_token", oidc.IdToken()},
                            {"refresh_token", "r0"},
                            {"access_token", "a0"},
                            {"token_type", "Bearer"}}}}
               .dump();
  }
  // The port-forward request answers with `statuses` in turn, then with a stream.
  void Answers(std::vector<int> statuses) {
    platform.Handle("POST", kForwardPath, [this, statuses, n = std::make_shared<size_t>(0)](const support::RecordedRequest&) {
      std::lock_guard<std::mutex> lock(mu);
      // Answers({401}) refuses the first request and serves the second; with {401, 401} the stream
      // would come only with a third request.
      if (*n < statuses.size()) return Answer::Json(statuses[(*n)++], "");
      platform.Streams().Stream("/v1/ws/pf/ok", support::PortForwardStream({echo.Port(), false, false}));
      return Answer::Json(200, R"({"ws_uri":"/ws/pf/ok","port":8080})");
    });
  }
  // The paths of the platform's requests from the first port-forward request on.
  std::vector<std::string> PathsFromFirstForward() const {
    std::vector<std::string> paths;
    for (const auto& r : platform.Requests()) {
      // Skips what the program asks before its first port-forward request. Once that one is
      // stored, the list is no longer empty and every later path is kept.
      if (r.path == kForwardPath || !paths.empty()) paths.push_back(r.path);
    }
    return paths;
  }

  // Built on the platform, which as a member of the base class already exists by then.
  support::FakeOidc oidc{platform};
};

TEST_F(LocalConnectLoggedIn, UnauthorizedRequestIsRepeatedOnceAfterLoggingInAgain) {
  Answers({401});
  support::ChildProcess child = Start({"8080"}, false);
  const unsigned short port = ListeningPort(child);
  EchoesThrough(port, "after login");
  std::vector<std::string> paths = PathsFromFirstForward();
  // The iterator range below leaves out one path at the front and two at the end, so it needs at
  // least three to be valid.
  ASSERT_GE(paths.size(), 3u);
  EXPECT_EQ(paths.front(), kForwardPath);
  // Exactly two: the one refused with 401 and its repetition.
  EXPECT_EQ(std::count(paths.begin(), paths.end(), kForwardPath), 2);
  // The stored session is checked with the provider between the two requests.
  EXPECT_THAT(std::vector<std::string>(paths.begin() + 1, paths.end() - 2),
              testing::Contains("/v1/.well-known/openid-configuration"));
  // Both requests carry the stored token: the check found the session still good, so the
  // repetition uses the same one.
  for (const auto& r : On(kForwardPath)) EXPECT_EQ(r.Header("Authorization"), "Bearer a0");
  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait(), 1);
}

TEST_F(LocalConnectLoggedIn, SecondUnauthorizedAnswerEndsTheProcess) {
  Answers({401, 401});
  support::ChildProcess child = Start({"8080"}, false);
  // The port-forward request is sent only when a client connects, so this connection is what sets
  // off the failure.
  const int fd = support::ConnectLoopback(ListeningPort(child));
  // No signal is sent: after the second 401 the process ends by itself.
  EXPECT_EQ(child.Wait(10s), 1);
  EXPECT_THAT(child.Out(), EndsWith("  ERROR   Failed to forward port: 401 Unauthorized\n"));
  EXPECT_EQ(On(kForwardPath).size(), 2u);
  close(fd);
}

// An access key is no session to renew: the port-forward request's own failure is the cause, and
// no identity provider is asked.
TEST_F(LocalConnect, AnAccessKeyIsNeverRenewed) {
  platform.Script("POST", kForwardPath, Answer::Json(401, ""));
  {
    // Refused: the command ends, as with a session refused again once renewed.
    support::ChildProcess child = Start({"8080"});
    const int fd = support::ConnectLoopback(ListeningPort(child));
    EXPECT_EQ(child.Wait(10s), 1);
    EXPECT_THAT(child.Out(), EndsWith("  ERROR   Failed to forward port: 401 Unauthorized\n"));
    // One request and no repetition, whereas a stored login gets a second try.
    EXPECT_EQ(On(kForwardPath).size(), 1u);
    close(fd);
  }
  {
    // Out of reach: that connection ends, and the command goes on.
    support::ChildProcess child =
        support::Vandrel(home).Endpoint("http://127.0.0.1:9/v1").Start(Args({"8080"}, true));
    const int fd = support::ConnectLoopback(ListeningPort(child));
    // A failure without any answer is reported like a refused request but does not end the
    // process, so an interrupt is needed below.
    EXPECT_TRUE(child.WaitForOutput("  ERROR   Failed to forward port: ", 10s)) << child.Out();
    // The connection has ended once the program closed it: the interrupt then meets no task of it.
    EXPECT_EQ(support::ReadBytes(fd, 1), "");
    close(fd);
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 1);
    // Looking for a refresh token would mean that the program had tried to renew a session it does
    // not have.
    EXPECT_THAT(child.Out(), Not(HasSubstr("refresh token")));
    EXPECT_THAT(child.Out(), EndsWith("  ERROR   Connection closed\n"));
  }
  // Covers both runs: had a provider been asked, its path would be in the platform's record.
  for (const auto& r : platform.Requests()) EXPECT_EQ(r.path, kForwardPath);
}

}  // namespace
