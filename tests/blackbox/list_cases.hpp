#pragma once
// Tables of list-command cases run against the fake platform: each case answers some paths, runs
// one command line with colour off and TZ=UTC, and checks the output, the exit status and,
// where given, every request sent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/vandrel_runner.hpp"

namespace list_cases {

struct Served {
  std::string path;  // below "/v1"
  support::Answer answer;
  std::string method = "GET";
};

// The requests a case expects, "GET /v1/..." in order; unset: not checked.
struct Sent {
  Sent() = default;
  Sent(std::initializer_list<std::string> targets) : targets(targets) {}
  std::optional<std::vector<std::string>> targets;
};

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::vector<Served> served;
  std::string out;
  int exit = 0;
  Sent requests = {};
};

// No request at all.
inline const Sent kNoRequest = [] {
  Sent none;
  none.targets.emplace();
  return none;
}();

// `text` as C++ string literals, one per line, so a changed table reads line by line.
inline std::string Literal(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    std::string escaped;
    for (char ch : line) {
      if (ch == '\n')
        escaped += "\\n";
      else if (ch == '\t')
        escaped += "\\t";
      else if (ch == '"' || ch == '\\')
        escaped += std::string("\\") + ch;
      else
        escaped += ch;
    }
    out += "       \"" + escaped + "\"\n";
    start = end;
  }
  return out;
}

inline support::Answer Ok(const std::string& json) { return support::Answer::Json(200, json); }
inline support::Answer Denied() {
  return support::Answer::Json(403, R"({"messages":[{"type":"error","message":"denied"}]})");
}
inline support::Answer Empty(int status) { return support::Answer{status, {}, "", {}, ""}; }

// Runs every case on a platform and a home of its own.
inline void Run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    support::FakePlatform platform;
    platform.Start();
    for (const Served& s : c.served) platform.Script(s.method, "/v1" + s.path, s.answer);
    support::TempDir home;
    support::Vandrel program = support::Vandrel(home).Env("TZ", "UTC");
    program.WriteConfig(
        {{"active_config", "default"}, {"configs", {{"default", {{"endpoint", platform.Address() + "/v1"}}}}}});
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--access-key", "k:s"});
    support::RunResult result = program.Run(args);
    std::string shown = result.out;
    // The endpoint's port changes from run to run; its digits show as "N", so widths stay.
    const std::string port = ":" + std::to_string(platform.Port());
    for (size_t at; (at = shown.find(port)) != std::string::npos;)
      shown.replace(at + 1, port.size() - 1, port.size() - 1, 'N');
    EXPECT_TRUE(shown == c.out) << c.name << ", printed:\n"
                                << Literal(shown) << "expected:\n"
                                << Literal(c.out) << result.err;
    EXPECT_EQ(result.exitCode, c.exit) << c.name << "\n" << result.err;
    if (c.requests.targets) {
      std::vector<std::string> sent;
      for (const auto& r : platform.Requests()) sent.push_back(r.method + " " + r.target);
      EXPECT_EQ(sent, *c.requests.targets) << c.name;
    }
    platform.Stop();
  }
}

}  // namespace list_cases
