#include "process_runner.hpp"

#include <cctype>
#include <cstddef>
#include <mutex>
#include <utility>

#include "child_process.hpp"

extern char** environ;

namespace support {

namespace {

// The caller's proxies, HOME, colour choice and program settings never leak into a run.
bool Inherited(const std::string& name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* dropped : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "home", "no_color"}) {
    if (lower == dropped) return false;
  }
  return name.rfind("VANDREL_", 0) != 0;
}

// Runs may finish on several threads of a test at once.
std::mutex lastRunMutex;
std::string lastRun;

// A stream of a run as a failure shows it: the start of a long one is enough to tell its cause.
std::string ShownStream(const char* name, const std::string& bytes) {
  constexpr std::size_t kShown = 4096;
  std::string shown = std::string("--- ") + name + " (" + std::to_string(bytes.size()) + " bytes) ---\n";
  shown += bytes.substr(0, kShown);
  if (bytes.size() > kShown) shown += "\n[" + std::to_string(bytes.size() - kShown) + " more bytes]";
  if (!shown.ends_with('\n')) shown += '\n';
  return shown;
}

std::string DescribedRun(const std::string& binary, const RunOptions& options, const RunResult& result) {
  std::string described = "The last run: " + binary;
  for (const std::string& arg : options.args) described += " " + arg;
  if (result.timedOut) described += "\n  killed after its time limit\n";
  else if (result.exitCode < 0) described += "\n  ended by a signal\n";
  else described += "\n  ended with status " + std::to_string(result.exitCode) + "\n";
  return described + ShownStream("standard output", result.out) + ShownStream("standard error", result.err);
}

}  // namespace

std::vector<std::string> RunEnvironment(const std::string& home, const std::map<std::string, std::string>& extra,
                                        const std::vector<std::string>& unset) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos && Inherited(entry.substr(0, eq))) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["HOME"] = home;
  env["NO_COLOR"] = "1";
  for (const auto& [k, v] : extra) env[k] = v;
  for (const std::string& name : unset) env.erase(name);
  std::vector<std::string> entries;
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  return entries;
}

RunResult RunProcess(const std::string& binary, const RunOptions& options) {
  std::optional<TempDir> freshHome;
  if (!options.home) freshHome.emplace();
  ChildProcess child(binary, {options.args, options.env, options.home ? *options.home : freshHome->Path()});
  // A program that ends without reading its input is no failure of the run.
  if (options.input) child.Write(*options.input, options.timeout);
  child.CloseInput();
  RunResult result;
  result.exitCode = child.Wait(options.timeout);
  result.timedOut = child.TimedOut();
  result.out = child.Out();
  result.err = child.Err();
  std::string described = DescribedRun(binary, options, result);
  std::lock_guard<std::mutex> lock(lastRunMutex);
  lastRun = std::move(described);
  return result;
}

std::string TakeLastRun() {
  std::lock_guard<std::mutex> lock(lastRunMutex);
  return std::exchange(lastRun, std::string());
}

}  // namespace support
