#pragma once
// The one way a black-box test runs the real program: with a clean environment (see
// process_runner.hpp), a home of the test's own or a fresh one for each run, an endpoint when one
// is given, and bounded waits; to its end, or in the background on pipes or a pseudo-terminal.
// Needs VANDREL_BINARY, the program's path, and WINE_LAUNCHER_BINARY, the launcher that runs the
// Windows build under Wine, which the black-box tests' build defines.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "child_process.hpp"
#include "fake_platform.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"
#include "wine/wine_path.hpp"

#ifndef VANDREL_BINARY
#error "vandrel_runner.hpp runs the program that VANDREL_BINARY names"
#endif

namespace support {

// The Windows build that the tests run under Wine, when VANDREL_TEST_WINE_EXE names it
// (scripts/test-windows); empty for this build's own program.
inline const std::string& WindowsProgram() {
  static const std::string exe = [] {
    const char* named = std::getenv("VANDREL_TEST_WINE_EXE");
    return std::string(named != nullptr ? named : "");
  }();
  return exe;
}

// What a test starts as the program: this build's, or the launcher of the Windows build.
inline const std::string& ProgramUnderTest() {
  static const std::string program = WindowsProgram().empty() ? VANDREL_BINARY : WINE_LAUNCHER_BINARY;
  return program;
}

// A path of this machine as the program under test names it: the Windows build sees the Linux
// root as drive Z: and joins names with its system's separator.
inline std::string ProgramPath(const std::string& path) { return WindowsProgram().empty() ? path : WinePath(path); }

// Where the program under test says it is.
inline std::string ProgramLocation() {
  return ProgramPath(std::filesystem::canonical(WindowsProgram().empty() ? VANDREL_BINARY : WindowsProgram()).string());
}
// The system it says it runs on.
inline std::string ProgramSystem() { return WindowsProgram().empty() ? "linux" : "windows"; }
// The signal that asks the program to end, as a service manager would: SIGTERM. Windows has no
// such request for a program without a window, and Wine ends a process on SIGTERM at once,
// unseen by it: there the request is an interrupt, which Wine makes the program's Ctrl-C.
inline int StopSignal() { return WindowsProgram().empty() ? SIGTERM : SIGINT; }

// Whether `path`, which the program keeps to the user alone, says so in its mode: 0600 for a
// file, 0700 for its folder. The Windows build does it with access lists: a file's own, which Wine
// does not store and carries into the Linux mode only roughly (the owner's rights to the owner and
// the group, none to others, 0750 under the usual umask), and the folder's from the profile
// folder, which under Wine has none. There a file must leave others out; a folder shows nothing.
inline testing::AssertionResult HasPrivateMode(const std::string& path, unsigned mode) {
  const unsigned actual = ModeOf(path);
  bool holds = actual == mode;
  if (!WindowsProgram().empty()) {
    if (std::filesystem::is_directory(path)) return testing::AssertionSuccess() << "not visible under Wine";
    holds = (actual & 0600u) == 0600u && (actual & 0007u) == 0;
  }
  if (holds) return testing::AssertionSuccess();
  return testing::AssertionFailure() << path << " has mode 0" << std::oct << actual << ", not 0" << mode
                                     << (WindowsProgram().empty() ? "" : " as Wine shows it");
}

// How the program's system words a file that is not there, as the program's file errors end:
// errno's ENOENT, or Wine's text for ERROR_FILE_NOT_FOUND (Windows itself says "The system cannot
// find the file specified.").
inline std::string ProgramMissingFileReason() {
  return WindowsProgram().empty() ? "No such file or directory" : "File not found.";
}

class Vandrel {
 public:
  // A fresh temporary home on each run.
  Vandrel() = default;
  explicit Vandrel(const TempDir& home) : home_(home.Path()) {}
  explicit Vandrel(std::string home) : home_(std::move(home)) {}
  // With the platform's "/v1" as the active endpoint, given through the environment.
  static Vandrel Against(const FakePlatform& platform, const TempDir& home) {
    return Vandrel(home).Endpoint(platform.Address() + "/v1");
  }
  static Vandrel Against(const FakePlatform& platform) { return Vandrel().Endpoint(platform.Address() + "/v1"); }

  Vandrel& Endpoint(const std::string& endpoint) { return Env("CONFIGS.DEFAULT.ENDPOINT", endpoint); }
  Vandrel& Env(const std::string& name, const std::string& value) {
    env_[name] = value;
    return *this;
  }
  // The limit of open descriptors of programs started in the background.
  Vandrel& OpenFiles(int limit) {
    openFiles_ = limit;
    return *this;
  }
  // Leaves `name` out of the environment (NO_COLOR, so that a run on a terminal has colour).
  Vandrel& Unset(const std::string& name) {
    unset_.push_back(name);
    return *this;
  }
  Vandrel& Timeout(std::chrono::milliseconds timeout) {
    timeout_ = timeout;
    return *this;
  }

  RunResult Run(std::vector<std::string> args, std::optional<std::string> input = std::nullopt) const {
    return RunOther(ProgramUnderTest(), std::move(args), std::move(input));
  }
  // With `variables` set as a user sets them in the system's own shell before the program: HOME
  // on the way from Linux reaches no Windows program (Wine keeps it as WINEHOMEDIR), so the
  // Windows build is started by Wine's cmd, which sets them. Neither the values nor the arguments
  // may hold blanks or cmd's special characters.
  RunResult RunWithShellVariables(const std::map<std::string, std::string>& variables,
                                  std::vector<std::string> args) const {
    if (WindowsProgram().empty()) {
      Vandrel program = *this;
      for (const auto& [name, value] : variables) program.Env(name, value);
      return program.Run(std::move(args));
    }
    std::vector<std::string> line{"/c"};
    for (const auto& [name, value] : variables) line.insert(line.end(), {"set", name + "=" + value + "&&"});
    line.push_back(WinePath(WindowsProgram()));
    line.insert(line.end(), args.begin(), args.end());
    return Vandrel(*this).Env("WINE_LAUNCHER_EXE", "cmd").Run(std::move(line));
  }
  // Another program (a shell that calls this one) with the same home and environment.
  RunResult RunOther(const std::string& program, std::vector<std::string> args,
                     std::optional<std::string> input = std::nullopt) const {
    RunOptions options;
    options.args = std::move(args);
    options.env = env_;
    options.home = home_;
    options.input = std::move(input);
    options.timeout = timeout_;
    return RunProcess(program, options);
  }

  // In the background, on pipes or on a pseudo-terminal of cols x rows; needs a home of its own.
  ChildProcess Start(std::vector<std::string> args) const { return ChildProcess(ProgramUnderTest(), Child(std::move(args))); }
  // In the background on pipes, its standard output never read, as by a client that stalls.
  ChildProcess StartUnread(std::vector<std::string> args) const {
    ChildOptions options = Child(std::move(args));
    options.readOutput = false;
    return ChildProcess(ProgramUnderTest(), options);
  }
  // Another program (a shell that calls this one) in the background, likewise.
  ChildProcess StartOther(const std::string& program, std::vector<std::string> args) const {
    return ChildProcess(program, Child(std::move(args)));
  }
  ChildProcess StartOnTerminal(std::vector<std::string> args, unsigned short cols = 80, unsigned short rows = 24) const {
    return StartOtherOnTerminal(ProgramUnderTest(), std::move(args), cols, rows);
  }
  // Another program (an interactive shell) on a pseudo-terminal, likewise.
  ChildProcess StartOtherOnTerminal(const std::string& program, std::vector<std::string> args,
                                    unsigned short cols = 80, unsigned short rows = 24) const {
    ChildOptions options = Child(std::move(args));
    // A Windows console shows colour only in a terminal that names its session, as Windows
    // Terminal does: the pseudo-terminal stands for one.
    if (!WindowsProgram().empty()) options.env.emplace("WT_SESSION", "5f1c1c1e-7e2a-4c47-9a3e-2b8f0c6d4a10");
    options.terminal = true;
    options.cols = cols;
    options.rows = rows;
    return ChildProcess(program, options);
  }

  // The configuration file in the home, as the program finds it there.
  std::string ConfigPath() const { return HomeDir() + "/.vandrel/config.json"; }
  void WriteConfig(const nlohmann::json& config) const { WriteText(ConfigPath(), config.dump(2)); }
  // The file's bytes; empty when there is none.
  std::string ConfigText() const { return ReadText(ConfigPath()); }

 private:
  const std::string& HomeDir() const {
    if (!home_) throw std::logic_error("this run has no home of its own");
    return *home_;
  }
  ChildOptions Child(std::vector<std::string> args) const {
    ChildOptions options{std::move(args), env_, HomeDir()};
    options.openFiles = openFiles_;
    options.unset = unset_;
    return options;
  }

  std::optional<std::string> home_;
  std::map<std::string, std::string> env_;
  std::vector<std::string> unset_;
  std::chrono::milliseconds timeout_{30000};
  int openFiles_ = 0;
};

}  // namespace support
