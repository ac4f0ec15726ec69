#pragma once
// What the black-box tests of "add" and "remove" share: the program against the fake platform
// with a run-only access key, and the requests that changed something.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"
#include "support/vandrel_runner.hpp"

namespace addremove {

class AddRemove : public testing::Test {
 protected:
  void SetUp() override {
    platform.Start();
    program.WriteConfig({{"active_config", "default"}, {"configs", {{"default", {{"endpoint", Endpoint()}}}}}});
  }
  void TearDown() override { platform.Stop(); }

  std::string Endpoint() const { return platform.Address() + "/v1"; }
  support::RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--access-key", "k:s"});
    return program.Run(std::move(args));
  }
  // Every request but the reads, as "<METHOD> <target>".
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    for (const auto& r : platform.Requests()) {
      if (r.method != "GET") out.push_back(r.method + " " + r.target);
    }
    return out;
  }
  // The body of the one write, without the line break the encoder ends it with; fails the test
  // when there was not exactly one write.
  std::string WrittenBody() const {
    std::vector<support::RecordedRequest> writes;
    for (const auto& r : platform.Requests()) {
      if (r.method != "GET") writes.push_back(r);
    }
    EXPECT_EQ(writes.size(), 1u);
    if (writes.empty()) return "";
    std::string body = writes.back().body;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    return body;
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const auto& r : platform.Requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  support::FakePlatform platform;
  support::PlatformData data{platform};
  support::TempDir home;
  support::Vandrel program = support::Vandrel(home).Env("TZ", "UTC");
};

}  // namespace addremove
