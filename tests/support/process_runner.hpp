#pragma once
// Runs a program to its end the way a user would, with a clean environment: a fresh temporary HOME
// unless one is given, no proxy or VANDREL_* variables from the caller, NO_COLOR set, and a bounded
// wait. Black-box tests run the program through support::Vandrel (vandrel_runner.hpp). POSIX
// systems only (process_runner_posix.cpp).

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace support {

struct RunOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // set on top of the clean environment
  std::optional<std::string> home;         // none: a fresh temporary HOME for this run
  std::optional<std::string> input;        // standard input; none: closed at once
  std::chrono::milliseconds timeout{30000};
};

struct RunResult {
  int exitCode = -1;  // -1 when killed
  bool timedOut = false;
  std::string out;
  std::string err;
};

RunResult RunProcess(const std::string& binary, const RunOptions& options);

// The last run RunProcess finished, its command line, its end and both its streams, as a failed
// black-box test shows it beside its own message (tests/blackbox/main.cpp): most checks of a run
// name its status or one of its streams, and the cause is often on the other. Empty once taken.
std::string TakeLastRun();

// The environment a run gets: the caller's, less what must not leak, with `home` as HOME, NO_COLOR
// set, `extra` on top and the names in `unset` left out; as "NAME=value" entries.
std::vector<std::string> RunEnvironment(const std::string& home, const std::map<std::string, std::string>& extra,
                                        const std::vector<std::string>& unset = {});

}  // namespace support
