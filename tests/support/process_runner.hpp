#pragma once
// Runs a program the way a user would, with a clean environment: a fresh temporary HOME unless one
// is given, no proxy or VANDREL_* variables from the caller, NO_COLOR set, and a bounded wait.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace support {

// A temporary directory removed with everything in it when this goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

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

// The environment a run gets: the caller's, less what must not leak, with `home` as HOME, NO_COLOR
// set, and `extra` on top; as "NAME=value" entries.
std::vector<std::string> RunEnvironment(const std::string& home, const std::map<std::string, std::string>& extra);

#ifdef VANDREL_BINARY
inline RunResult RunVandrel(const RunOptions& options) { return RunProcess(VANDREL_BINARY, options); }
#endif

}  // namespace support
