// The fake platform a newcomer starts by hand, tried the way the README shows: a login that it
// approves at once, then the lists, build logs, a stage created and deleted, an exec session and
// a port forward on the stored login, and a clear answer to what it does not serve; the tour on a
// colour terminal, where the healthy demo shows no status as a problem and a release pushed with
// its waits shows their spinner; and the MCP wait tools through the official SDK client
// (tests/mcp-client/demo_waits_test.mjs).

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "re2/re2.h"
#include "sdk_client.hpp"
#include "support/child_process.hpp"
#include "support/colour_codes.hpp"
#include "support/tcp_service.hpp"
#include "support/temp_dir.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

// The standalone fake platform in a process of its own on a free port, started the way the
// README starts it.
struct RunningStandalone {
  // Waits (bounded) until it prints its address and takes its endpoint; false when it did not.
  bool Started() {
    return process.WaitForOutput("(Ctrl-C ends it)", 20s) &&
           RE2::PartialMatch(process.Out(), R"(listening on (http://127\.0\.0\.1:\d+/v1) )", &endpoint);
  }

  support::TempDir home;
  support::ChildProcess process{FAKE_PLATFORM_BINARY, {{}, {}, home.Path()}};
  std::string endpoint;
};

TEST(StandalonePlatform, ServesEveryCommandOfTheTour) {
  RunningStandalone platform;
  ASSERT_TRUE(platform.Started()) << platform.process.Out() << platform.process.Err();
  const support::Vandrel program(platform.home);

  auto login = program.Run({"login", "--endpoint", platform.endpoint});
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
  EXPECT_THAT(login.out, HasSubstr(" SUCCESS  Login successful, welcome Demo User!\n"));

  // Every step of the tour in turn, each ending with status 0; the stage created on the way is
  // listed and then deleted.
  struct Step {
    std::vector<std::string> args;
    std::string shows;
  } steps[] = {
      {{"info"}, "You are logged in: Demo User"},
      {{"list", "stage", "-p", "demo"}, "prod"},
      {{"list", "component", "-p", "demo", "-s", "dev"}, "worker"},
      {{"list", "member", "-p", "demo"}, "| Demo User | owner |"},
      {{"list", "build", "-p", "demo"}, "| b2 "},
      {{"list", "release", "-p", "demo"}, "Demo User"},
      {{"list", "release", "-p", "demo", "-s", "dev"}, "| b2 "},
      {{"logs", "build", "b2", "-p", "demo"}, "web - building b2\n"},
      {{"create", "stage", "qa", "-p", "demo", "--type", "qa"}, " SUCCESS  Stage 'qa' has been created\n"},
      {{"list", "stage", "-p", "demo"}, "| qa "},
      {{"delete", "stage", "qa", "-p", "demo"}, " SUCCESS  Stage 'qa' in project 'demo' has been archived"},
      {{"list", "stage", "-p", "demo", "--archived"}, "| qa "},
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
  auto configs = program.Run({"list", "config", "-p", "demo", "-s", "dev"});
  EXPECT_EQ(configs.exitCode, 1);
  EXPECT_THAT(configs.out, HasSubstr("not served by the fake platform: GET /v1/pipeline/projects/demo/stages/dev/configs\n"));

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

// Colours that say something is wrong or under way: the red, light red and yellow of status
// cells, and the error and warning lines.
const char* const kTroubleColours[] = {"\x1b[31m", "\x1b[91m", "\x1b[33m", "\x1b[30;101m", "\x1b[30;43m"};

TEST(StandalonePlatform, TheTourOnAColourTerminalShowsAHealthyDemoAndAWait) {
  RunningStandalone platform;
  ASSERT_TRUE(platform.Started()) << platform.process.Out() << platform.process.Err();
  support::Vandrel program =
      support::Vandrel(platform.home).Env("TERM", "xterm-256color").Env("TZ", "UTC").Unset("NO_COLOR");

  // What each step shows once its colours are taken away, the coloured parts as the terminal
  // gets them, and a pattern for where the columns' padding varies.
  struct TourStep {
    std::vector<std::string> args;
    std::vector<std::string> shows;
    std::vector<std::string> coloured = {};
    std::string matches = "";
    std::chrono::seconds within = 20s;
  } steps[] = {
      {{"login", "--endpoint", platform.endpoint}, {"Login successful, welcome Demo User!"}},
      {{"info"}, {"You are logged in: Demo User (demo@example.invalid)"}},
      {{"list", "stage", "-p", "demo"},
       {"| dev   | development | running |", "| prod  | production  | running |"},
       {"\x1b[32mrunning\x1b[0m"}},
      {{"list", "component", "-p", "demo", "-s", "dev"},
       {"| web       | 1 instance is running | https://web.demo.invalid (ready) |", "| deployed  | "},
       {"\x1b[32mdeployed\x1b[0m", "(\x1b[32mready\x1b[0m)"}},
      {{"list", "member", "-p", "demo"}, {"| Demo User | owner |"}},
      {{"push", "release", "-p", "demo", "-s", "dev", "-b", "b1", "--when-ready", "--wait"},
       {"Build 'b1' succeeded", " Waiting for release 'b1 -> dev' to deploy on stage 'dev'... (",
        "Release 'b1 -> dev' deployed on stage 'dev'", "Release pushed:", "dev <- b1 ( commit: "},
       // The spinner, redrawn in place while the release rolls out.
       {"\r\x1b[2K\x1b[96m"},
       "",
       30s},
      {{"list", "release", "-p", "demo", "-s", "dev"},
       {},
       {"\x1b[32mdeployed\x1b[0m"},
       R"(\| b1 +\| default \| [^|]+ ago by Demo User +\| deployed \|)"},
      {{"list", "release", "-p", "demo"}, {"| dev   | b1    | default |", "| prod  | b2    | default |"}},
      {{"list", "component", "-p", "demo", "-s", "dev"}, {"| deployed  | "}, {"\x1b[32mdeployed\x1b[0m"}},
  };
  for (const TourStep& step : steps) {
    SCOPED_TRACE(testing::PrintToString(step.args));
    const auto started = std::chrono::steady_clock::now();
    support::ChildProcess child = program.StartOnTerminal(step.args, 160, 50);
    const int status = child.Wait(step.within);
    const std::string shown = child.Out();
    const std::string plain = support::WithoutColours(shown);
    EXPECT_EQ(status, 0) << shown;
    EXPECT_LT(std::chrono::steady_clock::now() - started, step.within);
    for (const std::string& text : step.shows) EXPECT_THAT(plain, HasSubstr(text));
    for (const std::string& text : step.coloured) EXPECT_THAT(shown, HasSubstr(text));
    if (!step.matches.empty()) {
      EXPECT_TRUE(RE2::PartialMatch(plain, step.matches)) << plain;
    }
    for (const char* colour : kTroubleColours) EXPECT_THAT(shown, Not(HasSubstr(colour))) << shown;
    EXPECT_THAT(shown, Not(HasSubstr("Test User")));
  }

  // Only the archived stages, each with its deletion date.
  support::ChildProcess archived = program.StartOnTerminal({"list", "stage", "-p", "demo", "--archived"}, 160, 50);
  EXPECT_EQ(archived.Wait(), 0);
  const std::string archivedPlain = support::WithoutColours(archived.Out());
  EXPECT_TRUE(RE2::PartialMatch(archivedPlain, R"(\| preview \| development \| archived \| [^|]+ from now \|)"))
      << archivedPlain;
  EXPECT_THAT(archived.Out(), HasSubstr("\x1b[90marchived\x1b[0m"));
  EXPECT_THAT(archivedPlain, Not(HasSubstr("| dev ")));

  // A project it does not have: the platform's own not-found answer.
  support::ChildProcess unknown = program.StartOnTerminal({"list", "stage", "-p", "nope"}, 160, 50);
  EXPECT_EQ(unknown.Wait(), 1);
  EXPECT_THAT(unknown.Out(), HasSubstr("Failed to get stages: project 'nope' not found"));
  EXPECT_THAT(unknown.Out(), Not(HasSubstr("not served")));
}

TEST(StandalonePlatform, TheMcpWaitToolsSucceedOnTheDemo) {
  RunningStandalone platform;
  ASSERT_TRUE(platform.Started()) << platform.process.Out() << platform.process.Err();
  blackbox::RunSdkClient("demo_waits_test.mjs", platform.endpoint);
}

}  // namespace
