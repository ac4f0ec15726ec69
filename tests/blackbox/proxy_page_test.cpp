// A company proxy that answers with a page of its own (asking for its password, telling that the
// platform is down): every command and tool names the status line the proxy sent, since its HTML
// is no answer of the platform's.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk_client.hpp"
#include "support/http_server.hpp"
#include "support/listening_port.hpp"
#include "support/tcp_service.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

// A proxy of the test's own: every request it is sent gets its page, none goes on.
class PageProxy {
 public:
  explicit PageProxy(int status)
      : server_([status](const support::RecordedRequest&) {
          support::Answer page{status, {{"Content-Type", "text/html"}}, "<html><body>Access denied</body></html>", {}, ""};
          if (status == 407) page.headers.push_back({"Proxy-Authenticate", "Basic realm=\"proxy\""});
          return page;
        }) {
    server_.Start();
  }
  ~PageProxy() { server_.Stop(); }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }

 private:
  support::HttpServer server_;
};

struct Page {
  int status;
  std::string statusLine;
};
const Page kPages[] = {{407, "407 Proxy Authentication Required"}, {503, "503 Service Unavailable"}};

// Each page in turn from a proxy of its own, the program with a home of its own behind it; no
// request may pass the proxy to the platform.
class ProxyPage : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override {
    EXPECT_TRUE(platform.Requests().empty());
    platform.Stop();
  }
  void ForEachPage(const std::function<void(const Page&, const support::Vandrel&, const PageProxy&)>& check) {
    for (const Page& page : kPages) {
      SCOPED_TRACE(page.statusLine);
      PageProxy proxy(page.status);
      support::TempDir home;
      check(page, support::Vandrel::Against(platform, home).Env("http_proxy", proxy.Address()), proxy);
    }
  }

  support::FakePlatform platform;
};

TEST_F(ProxyPage, CommandsAndToolsNameTheStatusLineOfTheProxy) {
  ForEachPage([&](const Page& page, const support::Vandrel& program, const PageProxy& proxy) {
    auto expectNamed = [&](const support::RunResult& result, const std::string& line) {
      EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
      EXPECT_EQ(result.out, "  ERROR   " + line + ": " + page.statusLine + "\n");
      EXPECT_THAT(result.out + result.err, Not(HasSubstr("undefined response type")));
    };
    expectNamed(program.Run({"list", "stage", "-p", "shop", "--access-key", "k:s"}), "Failed to get stages");
    expectNamed(program.Run({"exec", "web", "-p", "shop", "-s", "qa", "--access-key", "k:s", "--", "ls"}, ""),
                "Failed to execute command");
    blackbox::RunSdkClient("proxy_page_test.mjs", platform.Address() + "/v1", {page.statusLine}, 90s,
                           {blackbox::McpServe().argv, {{"http_proxy", proxy.Address()}}});
  });
}

TEST_F(ProxyPage, LocalConnectNamesTheStatusLineOfTheProxy) {
  ForEachPage([&](const Page& page, const support::Vandrel& program, const PageProxy&) {
    support::ChildProcess forward =
        program.Start({"local-connect", "db", "0:8080", "-p", "shop", "-s", "qa", "--access-key", "k:s"});
    const int fd = support::ConnectToListeningPort(forward);
    ASSERT_GE(fd, 0) << forward.Out();
    EXPECT_TRUE(forward.WaitForOutput("  ERROR   Failed to forward port: " + page.statusLine + "\n", 10s))
        << forward.Out();
    // The connection has ended once the program closed it: the interrupt then meets no task of it.
    EXPECT_EQ(support::ReadBytes(fd, 1), "");
    close(fd);
    forward.Signal(SIGINT);
    EXPECT_EQ(forward.Wait(), 1);
    EXPECT_THAT(forward.Out(), Not(HasSubstr("undefined response type")));
  });
}

}  // namespace
