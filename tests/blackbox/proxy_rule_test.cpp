// One proxy rule for every connection of a run: the REST request that opens an exec or
// port-forward session and the stream it names go through the same proxy, or both directly; and
// no proxy credential reaches the output.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/connect_proxy.hpp"
#include "support/echo_server.hpp"
#include "support/listening_port.hpp"
#include "support/port_forward_stream.hpp"
#include "support/tcp_service.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using support::Answer;
using support::WsSession;
using testing::HasSubstr;
using testing::Not;

// Runs the program behind two recording proxies and compares the request methods each of them saw.
// For every set of proxy variables, one exec run and one port-forward run must leave a POST and
// then a CONNECT on the expected proxy and nothing on the other. The proxies' records add up until
// Reset, so each run starts with one. A second test gives a malformed proxy address holding a
// password and searches the output of exec and of the MCP server for it.
constexpr const char* kRuleExecPath = "/v1/pipeline/projects/shop/stages/qa/components/web/exec";
constexpr const char* kRuleForwardPath = "/v1/pipeline/projects/shop/stages/qa/components/db/port-forward";

// The first word of each request head a proxy was sent: "POST" for a forwarded request, "CONNECT"
// for a tunnel.
std::vector<std::string> Methods(const support::ConnectProxy& proxy) {
  std::vector<std::string> methods;
  // "POST /v1/x HTTP/1.1" gives "POST"; a head without a space is kept whole, since find then
  // returns npos.
  for (const std::string& head : proxy.Heads()) methods.push_back(head.substr(0, head.find(' ')));
  return methods;
}

class OneProxyRule : public testing::Test {
 protected:
  void SetUp() override {
    // The platform starts before the proxies are built, because they are given its port.
    platform.Start();
    echo.Start();
    proxies.emplace_back(platform.Port());
    proxies.emplace_back(platform.Port());
    for (support::ConnectProxy& proxy : proxies) proxy.Start();
  }
  void TearDown() override {
    for (support::ConnectProxy& proxy : proxies) proxy.Stop();
    platform.Stop();
    echo.Stop();
  }

  support::FakePlatform platform;
  support::EchoServer echo;
  // A list builds its elements in place and never moves them, so references to them stay valid.
  std::list<support::ConnectProxy> proxies;  // "A" and "B"
};

TEST_F(OneProxyRule, SessionRequestAndItsStreamGoTheSameWay) {
  // The answer names the stream without "/v1", yet it is served under it: the program has to put
  // the endpoint's path in front.
  platform.Script("POST", kRuleExecPath, Answer::Json(200, R"({"ws_uri":"/ws/exec/rule"})"));
  platform.Streams().Stream("/v1/ws/exec/rule", [](WsSession& s) {
    // The first byte is not part of the text, as the run must print just "ok". The hex escape ends
    // at "o", which is no hex digit; a letter from a to f there would be read into it.
    s.Send(2, "\x01ok\n");
    s.Close(1000, "");
  });
  support::ServePortForward(platform, kRuleForwardPath, "/v1", {echo.Port(), false, false});
  const std::string port = std::to_string(platform.Port());
  support::ConnectProxy& proxyA = proxies.front();
  support::ConnectProxy& proxyB = proxies.back();
  struct Case {
    const char* name;
    const char* host;
    std::map<std::string, std::string> env;  // "A" and "B" stand for the proxies, "PORT" for the platform's port
    const char* way;                         // "A", "B" or "" for none
  };
  // Names in a Windows environment have no case: there HTTP_PROXY is http_proxy, and the two
  // cases of one name cannot both be set.
  const bool casedNames = support::ProgramSystem() != "windows";
  // Loopback targets get no exemption from the proxy. A NO_PROXY entry with a port does not exempt
  // the host, even when the port is the right one, so that case still expects "A".
  std::vector<Case> cases = {
      {"loopback target", "127.0.0.1", {{"http_proxy", "A"}}, "A"},
      {"named target", "localhost", {{"http_proxy", "A"}}, "A"},
      {"NO_PROXY names the host", "localhost", {{"http_proxy", "A"}, {"NO_PROXY", "localhost"}}, ""},
      {"NO_PROXY with a port", "localhost", {{"http_proxy", "A"}, {"NO_PROXY", "localhost:PORT"}}, "A"},
      {"ALL_PROXY only", "localhost", {{"ALL_PROXY", "A"}}, "A"},
      {"upper-case HTTP_PROXY only", "127.0.0.1", {{"HTTP_PROXY", "A"}}, casedNames ? "" : "A"},
      {"https_proxy is for secure targets", "localhost", {{"https_proxy", "A"}, {"HTTPS_PROXY", "B"}}, ""},
  };
  // The proxies differ, so taking the upper-case name would show up as requests on B.
  if (casedNames) cases.push_back({"both cases set", "127.0.0.1", {{"http_proxy", "A"}, {"HTTP_PROXY", "B"}}, "A"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir home;
    // A new program and home for each case keep the variables of one case out of the next.
    support::Vandrel program = support::Vandrel(home).Endpoint("http://" + std::string(c.host) + ":" + port + "/v1");
    for (const auto& [name, value] : c.env) {
      // Only a whole value "A" or "B" becomes an address; with port 4567, "localhost:PORT" becomes
      // "localhost:4567".
      std::string filled = value == "A" ? proxyA.Address() : value == "B" ? proxyB.Address() : value;
      if (size_t at = filled.find("PORT"); at != std::string::npos) filled.replace(at, 4, port);
      program.Env(name, filled);
    }
    // The session request is forwarded as it is, while the stream needs a tunnel even to a plain
    // http target.
    const std::vector<std::string> through = {"POST", "CONNECT"};
    auto expect = [&](const char* what) {
      // Wrapping one side in std::string compares the text and not the pointers. An empty way
      // demands that both proxies saw nothing.
      EXPECT_EQ(Methods(proxyA), c.way == std::string("A") ? through : std::vector<std::string>{}) << what;
      EXPECT_EQ(Methods(proxyB), c.way == std::string("B") ? through : std::vector<std::string>{}) << what;
    };

    proxyA.Reset();
    proxyB.Reset();
    support::RunResult exec =
        program.Timeout(20s).Run({"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--", "ls"}, "");
    EXPECT_EQ(exec.exitCode, 0) << exec.out << exec.err;
    EXPECT_EQ(exec.out, "ok\n");
    expect("exec");

    proxyA.Reset();
    proxyB.Reset();
    // Local port 0 leaves the choice to the system, so the test has to learn the port from the
    // running program.
    support::ChildProcess forward =
        program.Start({"local-connect", "db", "0:8080", "-p", "shop", "-s", "qa", "--access-key", "k:s"});
    const int fd = support::ConnectToListeningPort(forward);
    ASSERT_GE(fd, 0) << forward.Out();
    EXPECT_TRUE(support::SendAll(fd, "ping", 4));
    // The echoed bytes prove that the stream was open before the proxies' records are compared.
    EXPECT_EQ(support::ReadBytes(fd, 4), "ping") << forward.Out();
    close(fd);
    // Forwarding goes on until it is interrupted, and an interrupted run exits with 1.
    forward.Signal(SIGINT);
    EXPECT_EQ(forward.Wait(), 1);
    expect("local-connect");
  }
}

TEST_F(OneProxyRule, ProxyCredentialsNeverReachTheOutput) {
  // The bracket is never closed, so the address is malformed and the error that quotes it must
  // mask the user and password.
  const std::string address = "http://user:secret@[::1";
  support::TempDir home;
  support::Vandrel program = support::Vandrel::Against(platform, home).Env("http_proxy", address);
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "with --debug" : "without --debug");
    std::vector<std::string> args = {"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--", "ls"};
    if (debug) args.push_back("--debug");
    support::RunResult exec = program.Run(args, "");
    EXPECT_EQ(exec.exitCode, 1);
    EXPECT_THAT(exec.out, HasSubstr("http://***@[::1"));
    EXPECT_THAT(exec.out + exec.err, Not(HasSubstr("secret")));

    std::vector<std::string> serve = {"mcp", "serve"};
    if (debug) serve.push_back("--debug");
    // Env changes the object it is called on, so a copy keeps the access key out of the next
    // round's exec run.
    support::ChildProcess mcp = support::Vandrel(program).Env("VANDREL_ACCESS_KEY", "k:s").Start(serve);
    // One JSON message per line: the handshake has to come before the tool call, whose id of 1
    // marks the awaited reply.
    mcp.Write(std::string(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                          R"("capabilities":{},"clientInfo":{"name":"t","version":"0"}}})") +
              "\n" + R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n" +
              R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"vandrel_whoami","arguments":{}}})" + "\n");
    EXPECT_TRUE(mcp.WaitForOutput("\"id\":1,", 10s)) << mcp.Out();
    // Closing the input ends the server, so this must wait for the reply. The failed call is
    // reported in that reply, and the server itself still exits with 0.
    mcp.CloseInput();
    EXPECT_EQ(mcp.Wait(), 0);
    EXPECT_THAT(mcp.Out(), HasSubstr("http://***@[::1"));
    EXPECT_THAT(mcp.Out() + mcp.Err(), Not(HasSubstr("secret")));
  }
}

}  // namespace
