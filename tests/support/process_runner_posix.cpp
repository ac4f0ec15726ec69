#include "process_runner.hpp"

#include <cctype>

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
  return result;
}

}  // namespace support
