// Where the program keeps its configuration, as users of each system meet it: a profile folder
// whose name is not ASCII, one deeper than Windows' old path limit, and a shell that sets the other
// system's home variable.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_oidc.hpp"
#include "support/platform_data.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using nlohmann::json;

class HomeFolder : public testing::Test {
 protected:
  void SetUp() override {
    platform.Start();
    oidc.ApproveAtOnce();
    data.Stages("p", json::array({{{"name", "qa"}, {"type", "qa"}, {"status", "running"}}}));
  }
  void TearDown() override { platform.Stop(); }

  // Everything below the test's folder, as paths relative to it.
  std::set<std::string> Tree() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path())) {
      found.insert(std::filesystem::relative(entry.path(), root.Path()).string());
    }
    return found;
  }

  support::FakePlatform platform;
  support::FakeOidc oidc{platform};
  support::PlatformData data{platform};
  support::TempDir root;
};

// MinGW's library read each byte of such a name as a character of its own: no command could
// make the folder of its configuration, and a folder named three times over was left beside it.
TEST_F(HomeFolder, AProfileNamedBeyondAsciiHoldsTheWholeConfiguration) {
  std::set<std::string> expected;
  for (const std::string name : {"Jürgen", "Иван", "张伟"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directory(root / name);
    const support::Vandrel program(root / name);
    const std::vector<std::vector<std::string>> commands = {
        {"login", "--endpoint", oidc.Endpoint()},
        {"list", "stage", "-p", "p"},
        {"set", "cli-config", "--config", "qa", "--endpoint", oidc.Endpoint()},
        {"use", "cli-config", "qa"},
    };
    for (const auto& args : commands) {
      auto result = program.Run(args);
      EXPECT_EQ(result.exitCode, 0) << args[0] << " " << args[1] << ": " << result.out << result.err;
    }
    const json config = json::parse(program.ConfigText(), nullptr, false);
    EXPECT_EQ(config["active_config"], "qa");
    EXPECT_EQ(config["configs"]["qa"]["endpoint"], oidc.Endpoint());
    EXPECT_EQ(config["token"]["token_type"], "Bearer");
    expected.insert({name, name + "/.vandrel", name + "/.vandrel/config.json", name + "/.vandrel/config.json.lock"});
  }
  EXPECT_EQ(Tree(), expected);
}

// Windows allows a path of more than 260 characters to a program that declares it can take one;
// nothing on the program's own way to the file may cut it short either.
TEST_F(HomeFolder, AHomeDeeperThanTheOldPathLimitHoldsTheConfiguration) {
  const std::string home = root / (std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(60, 'c'));
  std::filesystem::create_directories(home);
  const support::Vandrel program(home);
  ASSERT_GT(support::ProgramPath(program.ConfigPath()).size(), 260u);
  for (const std::string name : {"qa", "prod"}) {
    auto result = program.Run({"set", "cli-config", "--config", name, "--endpoint", "https://" + name + "/v1"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  }
  EXPECT_EQ(program.Run({"use", "cli-config", "prod"}).exitCode, 0);
  const json config = json::parse(program.ConfigText(), nullptr, false);
  EXPECT_EQ(config["active_config"], "prod");
  EXPECT_EQ(config["configs"]["qa"]["endpoint"], "https://qa/v1");
}

// A Unix shell on Windows (Git Bash, MSYS2) sets HOME, in its own form ("/c/Users/a"): the
// program there still finds the configuration of cmd and PowerShell, as the Linux program keeps
// to HOME whatever USERPROFILE says.
TEST_F(HomeFolder, TheSystemsOwnHomeVariableWinsOverTheOthers) {
  const std::string home = root / "home";
  const std::string profile = root / "profile";
  const bool windows = !support::WindowsProgram().empty();
  const std::string own = windows ? profile : home;
  const std::string other = windows ? home : profile;
  support::WriteText(own + "/.vandrel/config.json",
                     R"({"active_config":"prod","configs":{"prod":{"endpoint":"https://own/v1"}}})");
  support::WriteText(other + "/.vandrel/config.json",
                     R"({"active_config":"x","configs":{"x":{"endpoint":"https://other/v1"}}})");
  const std::string otherText = support::ReadText(other + "/.vandrel/config.json");

  auto result = support::Vandrel(root.Path()).RunWithShellVariables(
      {{"HOME", home}, {"USERPROFILE", support::ProgramPath(profile)}}, {"set", "cli-config", "--config", "qa"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            " WARNING  API endpoint cannot be empty, keeping the existing one: https://own/v1\n"
            " SUCCESS  CLI config 'qa' has been created\n");
  const json written = json::parse(support::ReadText(own + "/.vandrel/config.json"), nullptr, false);
  EXPECT_EQ(written["configs"]["qa"]["endpoint"], "https://own/v1");
  EXPECT_EQ(support::ReadText(other + "/.vandrel/config.json"), otherText);
}

}  // namespace
