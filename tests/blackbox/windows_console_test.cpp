// The Windows program on the consoles Windows gives it, under Wine: started by a desktop
// application on a console of its own (desktop-host.exe, beside the program), where only a start
// by the file manager gets the note for the desktop; and on the console of the shell it was
// started from, which it leaves as it found it (console-parent.exe's report). The Linux program
// has neither: there these tests skip.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "feed_fixture.hpp"
#include "sdk_client.hpp"

namespace {

using testing::HasSubstr;

constexpr const char* kOnlyWindows = "the Windows program's console, under Wine";
constexpr const char* kDesktopNote = "This is a command line tool.\n\nYou need to open a console and run it from there.\n";

const std::string kStages = R"([{"name":"dev","type":"dev","status":"running"}])";

std::string Wine() {
  const char* named = std::getenv("WINE_LAUNCHER_WINE");
  return named != nullptr && *named != '\0' ? named : "/usr/lib/wine/wine64";
}

class DesktopStart : public testing::Test {
 protected:
  void SetUp() override {
    if (support::WindowsProgram().empty()) GTEST_SKIP() << kOnlyWindows;
    platform.Start();
    data.Stages("p1", nlohmann::json::parse(kStages));
  }
  void TearDown() override { platform.Stop(); }

  // desktop-host.exe, from beside the program, as `name` in a folder of the test's own: a copy
  // named explorer.exe is the file manager to the program.
  std::string Host(const std::string& name) const {
    const std::string host = folder / name;
    std::filesystem::copy_file(std::filesystem::path(support::WindowsProgram()).parent_path() / "desktop-host.exe",
                               host, std::filesystem::copy_options::overwrite_existing);
    return host;
  }
  // What the host's Wine process is given beside the test's environment: the home, as the user's
  // profile folder, and the fake platform.
  std::map<std::string, std::string> Environment() const {
    return {{"USERPROFILE", support::WinePath(home.Path())}, {"CONFIGS.DEFAULT.ENDPOINT", platform.Address() + "/v1"}};
  }

  support::FakePlatform platform;
  support::PlatformData data{platform};
  support::TempDir home;
  support::TempDir folder;
};

// A desktop host, a service or a scheduled task leaves the program alone on a console of its
// own, as the file manager does: only the file manager's parent tells them apart.
TEST_F(DesktopStart, OnlyTheFileManagerStartingACommandGetsTheNote) {
  using namespace std::chrono_literals;
  struct Case {
    const char* host;
    const char* console;
    bool note;
  } cases[] = {
      {"explorer.exe", "new-console", true},
      {"desktop-host.exe", "new-console", false},
      {"desktop-host.exe", "no-window", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.console);
    platform.Reset();
    data.Stages("p1", nlohmann::json::parse(kStages));
    support::RunOptions options;
    options.args = {Host(c.host), c.console, support::WinePath(support::WindowsProgram()), "--access-key", "k:s",
                    "list", "stage", "-p", "p1"};
    options.env = Environment();
    options.home = home.Path();
    const auto start = std::chrono::steady_clock::now();
    const support::RunResult run = support::RunProcess(Wine(), options);
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.note) {
      EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
      EXPECT_THAT(run.err, HasSubstr(kDesktopNote));
      EXPECT_EQ(run.out, "");
      EXPECT_GE(took, 5s) << "the note stays on the screen for 5 seconds";
      EXPECT_TRUE(platform.Requests().empty()) << "the command never ran";
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
      EXPECT_THAT(run.err, testing::Not(HasSubstr("command line tool")));
      EXPECT_THAT(run.out, HasSubstr("| dev   | dev  | running |"));
    }
  }
}

// The server's user is a program on its standard streams, which a desktop agent host starts
// without a window: even from the file manager's name it never waits on the note.
TEST_F(DesktopStart, AServerStartedWithoutAWindowAnswersTheClientAtOnce) {
  for (const char* host : {"desktop-host.exe", "explorer.exe"}) {
    SCOPED_TRACE(host);
    blackbox::SdkServer server{{Wine(), Host(host), "no-window", support::WinePath(support::WindowsProgram()), "mcp",
                                "serve"},
                               Environment()};
    blackbox::RunSdkClient("initialize_test.mjs", platform.Address() + "/v1", {"2000"}, std::chrono::seconds(60), server);
  }
}

// The code pages and modes the program sets are the whole console's: the shell after it, and a
// batch file's own text, would go on with them. Each run's console as console-parent.exe found it
// before the program and after it.
class ConsoleLeftAsFound : public blackbox::FeedCommands {
 protected:
  void SetUp() override {
    if (support::WindowsProgram().empty()) GTEST_SKIP() << kOnlyWindows;
    FeedCommands::SetUp();
  }
};

TEST_F(ConsoleLeftAsFound, AfterAnyEnd) {
  using namespace std::chrono_literals;
  data.Stages("p1", nlohmann::json::parse(kStages));
  Pages("/pipeline/projects/p1/builds/b1/logs", [](const blackbox::PageRequest&) {
    return std::string(R"({"total":1,"entries":[{"timestamp":"2024-05-01T10:00:00Z","log":"first"}]})");
  });
  // The answer to "held" waits until the case's run has ended: interrupted while it waits, the
  // program has no listener for the interrupt, and the system's own handler ends it.
  struct Held {
    std::mutex mu;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;
  };
  auto held = std::make_shared<Held>();
  platform.Handle("GET", "/v1/pipeline/projects/held/stages", [held](const support::RecordedRequest&) {
    std::unique_lock<std::mutex> lock(held->mu);
    held->arrived = true;
    held->changed.notify_all();
    held->changed.wait_for(lock, 20s, [&held] { return held->released; });
    return support::Answer::Json(200, "[]");
  });
  const auto outputShows = [](const char* text) {
    return [text](support::ChildProcess& child) { return child.WaitForOutput(text); };
  };
  const auto requestArrived = [held](support::ChildProcess&) {
    std::unique_lock<std::mutex> lock(held->mu);
    return held->changed.wait_for(lock, 10s, [&held] { return held->arrived; });
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<int> status;  // none: whatever the system's handler ends it with
    std::function<bool(support::ChildProcess&)> interruptWhen;  // none: it ends itself
  } cases[] = {
      {"the version", {"-v"}, 0, {}},
      {"an unknown command", {"bogus"}, 1, {}},
      {"a missing project", {"--access-key", "k:s", "list", "stage"}, 1, {}},
      {"a table in colour", {"--access-key", "k:s", "list", "stage", "-p", "p1"}, 0, {}},
      {"an interrupted follow", {"--access-key", "k:s", "logs", "build", "b1", "-p", "p1", "--follow"}, 1,
       outputShows("first")},
      {"an interrupted request", {"--access-key", "k:s", "list", "stage", "-p", "held"}, std::nullopt, requestArrived},
  };
  const auto holdAnswers = [held](bool hold) {
    {
      std::lock_guard<std::mutex> lock(held->mu);
      held->released = !hold;
    }
    held->changed.notify_all();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holdAnswers(true);
    support::TempDir reports;
    const std::string report = reports / "console.txt";
    support::Vandrel colour = program;
    colour.Unset("NO_COLOR").Env("CONSOLE_PARENT_REPORT", support::WinePath(report));
    support::ChildProcess child = colour.StartOnTerminal(c.args);
    if (c.interruptWhen) {
      ASSERT_TRUE(c.interruptWhen(child)) << child.Out();
      child.Signal(SIGINT);
    }
    const int status = child.Wait();
    holdAnswers(false);
    EXPECT_FALSE(child.TimedOut()) << child.Out();
    if (c.status) {
      EXPECT_EQ(status, *c.status) << child.Out();
    }
    std::istringstream lines(support::ReadText(report));
    std::string before;
    std::string after;
    std::getline(lines, before);
    std::getline(lines, after);
    ASSERT_THAT(before, testing::StartsWith("before: ")) << child.Out();
    // The program sets UTF-8 (65001): on a console that has it already no change would show.
    EXPECT_THAT(before, testing::Not(HasSubstr("65001")));
    EXPECT_EQ(after, "after: " + before.substr(std::string("before: ").size()));
  }
}

}  // namespace
