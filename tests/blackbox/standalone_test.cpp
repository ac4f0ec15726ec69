// The fake platform a newcomer starts by hand, tried the way the README shows: a login that it
// approves at once, then the lists, build logs, a stage created and deleted, an exec session and
// a port forward on the stored login, and a clear answer to what it does not serve.

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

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
using testing::Not;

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

  // Every step of the tour in turn, each ending with status 0; the stage created on the way is
  // listed and then deleted.
  struct Step {
    std::vector<std::string> args;
    std::string shows;
  } steps[] = {
      {{"info"}, "You are logged in: Test User"},
      {{"list", "stage", "-p", "demo"}, "prod"},
      {{"list", "component", "-p", "demo", "-s", "dev"}, "worker"},
      {{"list", "build", "-p", "demo"}, "| b2 "},
      {{"list", "release", "-p", "demo"}, "Demo User"},
      {{"list", "release", "-p", "demo", "-s", "dev"}, "| b2 "},
      {{"logs", "build", "b2", "-p", "demo"}, "web - building b2\n"},
      {{"create", "stage", "qa", "-p", "demo", "--type", "qa"}, " SUCCESS  Stage 'qa' has been created\n"},
      {{"list", "stage", "-p", "demo"}, "| qa "},
      {{"delete", "stage", "qa", "-p", "demo"}, " SUCCESS  Stage 'qa' in project 'demo' has been archived"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::PrintToString(step.args));
    auto result = program.Run(step.args);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr(step.shows));
  }
  auto stages = program.Run({"list", "stage", "-p", "demo"});
  EXPECT_THAT(stages.out, Not(HasSubstr("| qa "))) << "deleted";

  // Outside the tour, the platform says what it does not serve.
  auto members = program.Run({"list", "member", "-p", "demo"});
  EXPECT_EQ(members.exitCode, 1);
  EXPECT_THAT(members.out, HasSubstr("not served by the fake platform: GET /v1/pipeline/projects/demo/members\n"));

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
