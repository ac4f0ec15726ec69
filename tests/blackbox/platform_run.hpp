#pragma once
// Runs the program with its own home against the fake platform, whose "/v1" is the active
// endpoint.

#include <map>
#include <string>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/process_runner.hpp"

namespace blackbox {

inline support::RunOptions AgainstPlatform(const support::FakePlatform& platform, const support::TempDir& home,
                                           std::vector<std::string> args) {
  support::RunOptions options;
  options.args = std::move(args);
  options.home = home.Path();
  options.env = {{"CONFIGS.DEFAULT.ENDPOINT", platform.Address() + "/v1"}};
  return options;
}

inline support::RunResult RunAgainst(const support::FakePlatform& platform, const support::TempDir& home,
                                     std::vector<std::string> args) {
  return support::RunVandrel(AgainstPlatform(platform, home, std::move(args)));
}

}  // namespace blackbox
