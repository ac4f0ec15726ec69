#pragma once
// The black-box fixture of the commands that change something: the real program against the fake
// platform with a configuration of its own, every request as "METHOD target" followed by its body.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"
#include "support/vandrel_runner.hpp"

namespace blackbox {

constexpr const char* kMissingProjectError =
    "  ERROR   Missing project. Either define a default project in your cli config, or provide one via the -p "
    "option.\n";

class ChangeCommands : public testing::Test {
 protected:
  void SetUp() override {
    platform.Start();
    Configure("");
  }
  void TearDown() override { platform.Stop(); }

  // The active configuration with `defaultProject` (none when empty).
  void Configure(const std::string& defaultProject) {
    nlohmann::json active{{"endpoint", platform.Address() + "/v1"}};
    if (!defaultProject.empty()) active["default_project"] = defaultProject;
    program.WriteConfig({{"active_config", "default"}, {"configs", {{"default", active}}}});
  }
  // With the run-only access key, so that no login takes place.
  support::RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--access-key", "k:s"});
    return program.Run(std::move(args));
  }
  // `path` below "/v1".
  void Reply(const std::string& method, const std::string& path, support::Answer answer) {
    platform.Script(method, "/v1" + path, std::move(answer));
  }
  void Reply(const std::string& method, const std::string& path, int status, const std::string& body) {
    Reply(method, path, support::Answer::Json(status, body));
  }
  // Each request as "METHOD target", then " " and the body when it has one.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const auto& r : platform.Requests()) {
      std::string body = r.body;
      // The writer ends a body with a line break; the cases read better without it.
      if (!body.empty() && body.back() == '\n') body.pop_back();
      calls.push_back(r.method + " " + r.target + (body.empty() ? "" : " " + body));
    }
    return calls;
  }

  support::FakePlatform platform;
  support::PlatformData data{platform};
  support::TempDir home;
  support::Vandrel program = support::Vandrel(home).Env("TZ", "UTC");
};

using support::ErrorEnvelope;

inline support::Answer NoContent() { return support::Answer{204, {}, "", {}, ""}; }

}  // namespace blackbox
