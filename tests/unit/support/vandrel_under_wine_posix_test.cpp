// The launcher of the Windows build under Wine, with a script in Wine's place that fails as Wine
// does when it cannot set up a program's process.

#include <signal.h>
#include <sys/types.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "support/child_process.hpp"
#include "support/process_runner.hpp"
#include "support/temp_dir.hpp"

#ifndef WINE_LAUNCHER_BINARY
#error "the launcher's tests run the launcher that WINE_LAUNCHER_BINARY names"
#endif

namespace {

using namespace std::chrono_literals;

// Wine in a script: it counts its starts in the file `starts`, runs `first` on the first and
// `then` on later ones. wine_fails is Wine's start-up failure, whose line shows only with the
// errors of Wine's virtual memory channel on.
std::string StandIn(const support::TempDir& dir, const std::string& first, const std::string& then = ":") {
  const std::string path = dir / "wine";
  support::WriteText(path, "#!/bin/sh\n"
                           "wine_line() {\n"
                           "  case $WINEDEBUG in *err+virtual*|*err+all*)\n"
                           "    echo 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: "
                           "c0000018' >&2 ;;\n"
                           "  esac\n"
                           "}\n"
                           "wine_fails() { wine_line; exit 1; }\n"
                           "starts=$(($(cat '" + dir / "starts" + "' 2>/dev/null || echo 0) + 1))\n"
                           "echo $starts >'" + dir / "starts" + "'\n"
                           "if [ $starts = 1 ]; then\n" + first + "\nelse\n" + then + "\nfi\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::map<std::string, std::string> UnderStandIn(const std::string& wine) {
  return {{"WINE_LAUNCHER_WINE", wine}, {"WINE_LAUNCHER_EXE", "/build/vandrel.exe"}};
}

struct LauncherCase {
  const char* name;
  std::string first;
  std::string then;
  int exitCode;
  std::string out;
  std::string err;
  int starts;
};

TEST(WineLauncher, StartsOnceMoreOnlyWhenWineCouldNotSetUpTheProgram) {
  const LauncherCase cases[] = {
      {"a start Wine could not set up", "wine_fails", "cat; printf out; printf 'err\\n' >&2", 0, "typed\nout",
       "err\n", 2},
      {"two such starts in a row", "wine_fails", "wine_fails", 1, "", "", 2},
      {"the failure after the program's own output", "echo program >&2; wine_fails", "echo again", 1, "",
       "program\n", 1},
      {"the failure's line with another status", "wine_line; exit 3", "echo again", 3, "", "", 1},
      {"status 1 without the line", "exit 1", "echo again", 1, "", "", 1},
      {"Wine's lines among the program's bytes",
       "printf '0024:fixme:console:f x\\nline\\n\\000\\377' >&2; printf 'out\\n'", "echo again", 0, "out\n",
       std::string("line\n\0\xff", 7), 1},
  };
  for (const LauncherCase& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    support::RunOptions options;
    options.env = UnderStandIn(StandIn(dir, c.first, c.then));
    options.home = dir.Path();
    options.input = "typed\n";
    options.timeout = 10s;
    const support::RunResult result = support::RunProcess(WINE_LAUNCHER_BINARY, options);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(support::ReadText(dir / "starts"), std::to_string(c.starts) + "\n");
  }
}

// Input on a terminal, as a shell's completion runs the program: Wine then starts the console's
// parent first, and a start that failed before it goes once more while standard error is no
// terminal; on the terminal, Wine's console has it, and the start goes once.
TEST(WineLauncher, StartsOnceMoreFromATerminalOnlyWithStandardErrorElsewhere) {
  const struct {
    const char* name;
    const char* errorTo;
    int starts;
  } cases[] = {{"standard error to a file", " 2>err", 2}, {"standard error on the terminal", "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    const std::string wine = StandIn(dir, "wine_fails", "echo \"started $1\"");
    support::WriteText(dir / "console-parent.exe", "");
    std::map<std::string, std::string> env = UnderStandIn(wine);
    env["WINE_LAUNCHER_EXE"] = dir / "vandrel.exe";
    const std::string line = std::string("'") + WINE_LAUNCHER_BINARY + "' >out" + c.errorTo + "; echo \"ended $?\"";
    support::ChildProcess shell("/bin/sh", {{"-c", "cd '" + dir.Path() + "' && " + line}, env, dir.Path(), true});
    EXPECT_EQ(shell.Wait(10s), 0);
    EXPECT_THAT(shell.Out(), testing::HasSubstr(c.starts == 2 ? "ended 0" : "ended 1"));
    EXPECT_EQ(support::ReadText(dir / "out"), c.starts == 2 ? "started " + dir / "console-parent.exe" + "\n" : "");
    EXPECT_EQ(support::ReadText(dir / "starts"), std::to_string(c.starts) + "\n");
  }
}

TEST(WineLauncher, PassesAnInterruptAndARequestToEndOnToWine) {
  const struct {
    int sig;
    int exitCode;
    const char* said;
  } cases[] = {{SIGINT, 5, "interrupted"}, {SIGTERM, 6, "asked to end"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    support::TempDir dir;
    const std::string wine = StandIn(dir,
                                     "trap 'echo interrupted; exit 5' INT\n"
                                     "trap 'echo asked to end; exit 6' TERM\n"
                                     "echo ready\n"
                                     "while :; do sleep 0.1; done");
    support::ChildProcess launcher(WINE_LAUNCHER_BINARY, {{}, UnderStandIn(wine), dir.Path()});
    ASSERT_TRUE(launcher.WaitForOutput("ready\n"));
    launcher.Signal(c.sig);
    EXPECT_EQ(launcher.Wait(10s), c.exitCode);
    EXPECT_EQ(launcher.Out(), std::string("ready\n") + c.said + "\n");
  }
}

// Whether process `pid` has ended: gone, or a zombie nobody has reaped yet.
bool Ended(pid_t pid) {
  const std::string stat = support::ReadText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd == std::string::npos || stat.compare(nameEnd, 3, ") Z") == 0;
}

TEST(WineLauncher, WineDiesWithTheLauncher) {
  support::TempDir dir;
  const std::string wine = StandIn(dir, "echo $$; exec sleep 30");
  support::ChildProcess launcher(WINE_LAUNCHER_BINARY, {{}, UnderStandIn(wine), dir.Path()});
  ASSERT_TRUE(launcher.WaitForOutput("\n"));
  const pid_t standIn = std::stoi(launcher.Out());
  launcher.Signal(SIGKILL);
  EXPECT_EQ(launcher.Wait(), -1);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!Ended(standIn) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(Ended(standIn));
}

}  // namespace
