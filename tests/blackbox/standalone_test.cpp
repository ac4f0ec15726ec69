// The fake platform a newcomer starts by hand, tried the way the README shows: a login that it
// approves at once, then the lists, an exec session and a port forward on the stored login.

#include <unistd.h>

#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "re2/re2.h"
#include "support/child_process.hpp"
#include "support/tcp_service.hpp"
#include "support/temp_dir.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

TEST(StandalonePlatform, ServesEveryCommandOfTheTour) {
  support::TempDir home;
  support::ChildProcess platform(FAKE_PLATFORM_BINARY, {{}, {}, home.Path()});
  ASSERT_TRUE(platform.WaitForOutput("(Ctrl-C ends it)", 20s)) << platform.Out() << platform.Err();
  std::string endpoint;
  ASSERT_TRUE(RE2::PartialMatch(platform.Out(), R"(listening on (http://127\.0\.0\.1:\d+/v1) )", &endpoint));
  const support::Vandrel program(home);

  auto login = program.Run({"login", "--endpoint", endpoint});
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
  EXPECT_THAT(login.out, HasSubstr(" SUCCESS  Login successful, welcome Test User!\n"));

  auto stages = program.Run({"list", "stage", "-p", "demo"});
  EXPECT_EQ(stages.exitCode, 0) << stages.out;
  EXPECT_THAT(stages.out, HasSubstr("prod"));
  auto components = program.Run({"list", "component", "-p", "demo", "-s", "dev"});
  EXPECT_EQ(components.exitCode, 0) << components.out;
  EXPECT_THAT(components.out, HasSubstr("worker"));

  // The session ends once the program closes it, a few seconds after its input ends.
  auto exec = program.Run({"exec", "web", "-p", "demo", "-s", "dev", "--", "sh"}, "echoed back\n");
  EXPECT_EQ(exec.exitCode, 0) << exec.out << exec.err;
  EXPECT_THAT(exec.out, HasSubstr("\"sh\" is not run here"));
  EXPECT_THAT(exec.out, HasSubstr("echoed back\n"));

  support::ChildProcess forward = program.Start({"local-connect", "web", "8080", "-p", "demo", "-s", "dev"});
  ASSERT_TRUE(forward.WaitForOutput(" are forwarded to ", 20s)) << forward.Out() << forward.Err();
  int port = 0;
  ASSERT_TRUE(RE2::PartialMatch(forward.Out(), R"(Connections to 127\.0\.0\.1:(\d+) )", &port)) << forward.Out();
  const int fd = support::ConnectLoopback(static_cast<unsigned short>(port));
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(support::SendAll(fd, "ping", 4));
  const std::string echoed = support::ReadBytes(fd, 4);
  close(fd);
  EXPECT_EQ(echoed, "ping");
}

}  // namespace
