/*
 * Checks which endpoint strings are accepted, and how the active endpoint and default project are
 * found by way of the active_config key. Each case of the second test loads the same file with its
 * own fake environment, then may set the default before it looks anything up.
 */
#include "utils/settings/config_active.hpp"

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_env.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(IsEndpointValid, Table) {
  struct Case {
    std::string endpoint;
    bool want;
  };
  // The scheme is optional, so "host" passes, but something must stand before the port or path:
  // ":8080" and "/v1" fail.
  std::vector<Case> cases = {
      {"", false},
      {"/v1", false},
      {":8080", false},
      {"\nhost", false},
      {"//host", false},
      {"host", true},
      {"https://host/v1", true},
      {"http://u@host:1/v1", true},
      {"www.x", true},
      {"127.0.0.1:8080/v1", true},
      {"h\xC3\xB4st", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint);
    std::vector<std::string> debug;
    EXPECT_EQ(utils::IsEndpointValid(c.endpoint, [&](const std::string& line) { debug.push_back(line); }), c.want);
    EXPECT_TRUE(debug.empty());
  }
}

TEST(ActiveConfiguration, FollowsActiveConfig) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    bool defaults;
    std::string endpoint;
    std::string project;
  };
  // With ACTIVE_CONFIG=prod the endpoint is "p" and the project is empty: prod has no
  // default_project, and the "p1" of default is not borrowed.
  std::vector<Case> cases = {
      {"no active_config before the defaults", {}, false, "", ""},
      {"the default names \"default\"", {}, true, "d", "p1"},
      {"the environment names another", {{"ACTIVE_CONFIG", "prod"}}, true, "p", ""},
      {"the environment gives the endpoint", {{"CONFIGS.DEFAULT.ENDPOINT", "env"}}, true, "env", "p1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    support::WriteText(dir / "config.json",
                       R"({"configs":{"default":{"endpoint":"d","default_project":"p1"},"prod":{"endpoint":"p"}}})");
    utils::ConfigStore store(support::FakeEnv(c.env));
    store.Load(dir / "config.json");
    // Without this, active_config is empty and both lookups give "", although the file holds two
    // configurations.
    if (c.defaults) store.SetDefault("active_config", "default");
    EXPECT_EQ(utils::GetActiveEndpoint(store), c.endpoint);
    EXPECT_EQ(utils::GetActiveDefaultProject(store), c.project);
  }
}

}  // namespace
