// The cli-config commands on the real binary: what each does to the configuration file, the guard
// of the active configuration, the refusals, and a write that fails. No command may talk to the
// platform: the endpoint points at a closed port.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/read_only_dir.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using nlohmann::json;
using testing::HasSubstr;
using testing::Not;

class CliConfig : public testing::Test {
 protected:
  support::RunResult Run(std::vector<std::string> args) { return program.Run(std::move(args)); }
  json Config() const { return json::parse(program.ConfigText()); }
  // prod active, staging beside it, a key of nobody's and stored tokens.
  void WriteTwoConfigs() {
    program.WriteConfig(json::parse(R"({"active_config":"prod","foo":"bar",
        "configs":{"prod":{"endpoint":"https://x/v1","default_project":"p1"},"staging":{"endpoint":"https://s/v1"}},
        "token":{"token_type":"Bearer","access_token":"stored"}})"));
    ::chmod(program.ConfigPath().c_str(), 0600);
  }
  std::string Mtime() const {
    struct stat st {};
    ::stat(program.ConfigPath().c_str(), &st);
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }

  support::TempDir home;
  support::Vandrel program = support::Vandrel(home).Endpoint("http://127.0.0.1:9/v1");
};

TEST_F(CliConfig, FreshHomeCreatesTheActiveConfigInLowerCase) {
  auto result = Run({"set", "cli-config", "--config", "Prod", "--endpoint", "https://x/v1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, " SUCCESS  CLI config 'prod' has been created\n");
  EXPECT_EQ(program.ConfigText(),
            "{\n"
            "  \"active_config\": \"prod\",\n"
            "  \"author\": \"Oxbrenna GmbH\",\n"
            "  \"configs\": {\n"
            "    \"prod\": {\n"
            "      \"endpoint\": \"https://x/v1\"\n"
            "    }\n"
            "  },\n"
            "  \"oidc_id\": \"vandrel-cli\"\n"
            "}\n");
  EXPECT_TRUE(support::HasPrivateMode(program.ConfigPath(), 0600u));
  // Without a name on a file without configurations, the active name is created.
  support::TempDir other;
  support::Vandrel fresh(other);
  auto unnamed = fresh.Run({"set", "cli-config"});
  EXPECT_EQ(unnamed.out, " SUCCESS  CLI config 'default' has been created\n");
  EXPECT_EQ(json::parse(fresh.ConfigText())["configs"], json::parse(R"({"default":{"endpoint":""}})"));
}

TEST_F(CliConfig, SetCreatesWithTheActiveEndpointAndUpdatesKeepingTheRest) {
  WriteTwoConfigs();
  auto created = Run({"--access-key", "kid:secret", "set", "cli-config", "--config", "QA"});
  EXPECT_EQ(created.out,
            " WARNING  API endpoint cannot be empty, keeping the existing one: https://x/v1\n"
            " SUCCESS  CLI config 'qa' has been created\n");
  json config = Config();
  EXPECT_EQ(config["configs"]["qa"], json::parse(R"({"endpoint":"https://x/v1"})"));
  EXPECT_EQ(config["active_config"], "prod");
  // Neither the run-only access key nor a lost key.
  EXPECT_EQ(config["token"], json::parse(R"({"token_type":"Bearer","access_token":"stored"})"));
  EXPECT_EQ(config["foo"], "bar");
  EXPECT_THAT(program.ConfigText(), Not(HasSubstr("kid:secret")));
  EXPECT_TRUE(support::HasPrivateMode(program.ConfigPath(), 0600u));

  auto endpointOnly = Run({"set", "cli-config", "--endpoint", "https://y/v1"});
  EXPECT_EQ(endpointOnly.out, " SUCCESS  CLI config 'prod' has been updated\n");
  EXPECT_EQ(Config()["configs"]["prod"], json::parse(R"({"endpoint":"https://y/v1","default_project":"p1"})"));

  auto cleared = Run({"set", "cli-config", "--default-project", ""});
  EXPECT_EQ(cleared.out, " SUCCESS  CLI config 'prod' has been updated\n");
  EXPECT_EQ(Config()["configs"]["prod"], json::parse(R"({"endpoint":"https://y/v1","default_project":""})"));

  auto named = Run({"set", "cli-config", "--config", "Staging", "--default-project", "p2"});
  EXPECT_EQ(named.out, " SUCCESS  CLI config 'staging' has been updated\n");
  EXPECT_EQ(Config()["configs"]["staging"], json::parse(R"({"endpoint":"https://s/v1","default_project":"p2"})"));

  std::string before = program.ConfigText(), mtime = Mtime();
  auto nothing = Run({"set", "cli-config"});
  EXPECT_EQ(nothing.exitCode, 0);
  EXPECT_EQ(nothing.out, " WARNING  Nothing changed. Everything is hunky dory.\n");
  EXPECT_EQ(program.ConfigText(), before);
  EXPECT_EQ(Mtime(), mtime);
}

TEST_F(CliConfig, EnvironmentEndpointNeverReachesTheFile) {
  WriteTwoConfigs();
  auto result = support::Vandrel(home)
                    .Env("CONFIGS.PROD.ENDPOINT", "https://env/v1")
                    .Env("CONFIGS.OTHER.ENDPOINT", "https://nowhere/v1")
                    .Run({"set", "cli-config", "--config", "staging", "--endpoint", "https://s2/v1"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  json configs = Config()["configs"];
  EXPECT_EQ(configs["prod"]["endpoint"], "https://x/v1");
  EXPECT_FALSE(configs.contains("other"));
}

TEST_F(CliConfig, UseActivatesByLowerCaseName) {
  WriteTwoConfigs();
  struct Case {
    std::string arg, out, active;
  } cases[] = {
      {"Staging", " SUCCESS  CLI config 'staging' has been activated\n", "staging"},
      {"staging", " INFO  'staging' is already your active config.\n", "staging"},
      {"nope", "  ERROR   CLI config 'nope' does not exist\n", "staging"},
      {"PROD", " SUCCESS  CLI config 'prod' has been activated\n", "prod"},
  };
  for (const Case& c : cases) {
    std::string before = program.ConfigText();
    auto result = Run({"use", "cli-config", c.arg});
    EXPECT_EQ(result.exitCode, 0) << c.arg;
    EXPECT_EQ(result.out, c.out) << c.arg;
    EXPECT_EQ(Config()["active_config"], c.active) << c.arg;
    if (c.out.find("SUCCESS") == std::string::npos) {
      EXPECT_EQ(program.ConfigText(), before) << c.arg;
    }
    EXPECT_EQ(Config()["foo"], "bar");
  }
}

TEST_F(CliConfig, DeleteGuardsTheActiveConfigWhateverTheCase) {
  WriteTwoConfigs();
  const std::string before = program.ConfigText();
  for (const char* name : {"prod", "PROD", "Prod"}) {
    auto refused = Run({"delete", "cli-config", name});
    EXPECT_EQ(refused.exitCode, 0) << name;
    EXPECT_EQ(refused.out,
              "  ERROR   'prod' is currently your active config. Please activate another config before deleting.\n")
        << name;
  }
  auto unknown = Run({"delete", "cli-config", "x"});
  EXPECT_EQ(unknown.exitCode, 0);
  EXPECT_EQ(unknown.out, " WARNING  CLI config 'x' does not exist\n");
  EXPECT_EQ(program.ConfigText(), before);

  auto deleted = Run({"delete", "cli-config", "STAGING"});
  EXPECT_EQ(deleted.out, " SUCCESS  CLI config 'staging' has been deleted\n");
  json config = Config();
  EXPECT_EQ(config["configs"], json::parse(R"({"prod":{"endpoint":"https://x/v1","default_project":"p1"}})"));
  EXPECT_EQ(config["token"]["access_token"], "stored");
  EXPECT_TRUE(support::HasPrivateMode(program.ConfigPath(), 0600u));
}

// Rows go in byte order of the name cell as shown: "* prod" after a hand-written "!first", before "a".
TEST_F(CliConfig, ListSortsByTheShownNameAndRawTheMap) {
  program.WriteConfig(json::parse(R"({"active_config":"prod","configs":{
      "a":{"endpoint":"https://a/v1","default_project":""},"prod":{"endpoint":"https://x/v1","default_project":"p1"},
      "broken":"not an object","bare":{},"!first":{}}})"));
  auto table = Run({"list", "cli-configs"});
  EXPECT_EQ(table.exitCode, 0) << table.err;
  EXPECT_EQ(table.out,
            "┌─────────────────────────────────────────┐\n"
            "| name   | endpoint     | default-project |\n"
            "| ─────────────────────────────────────── |\n"
            "| !first |              | -               |\n"
            "| ─────────────────────────────────────── |\n"
            "| * prod | https://x/v1 | p1              |\n"
            "| ─────────────────────────────────────── |\n"
            "| a      | https://a/v1 | -               |\n"
            "| ─────────────────────────────────────── |\n"
            "| bare   |              | -               |\n"
            "| ─────────────────────────────────────── |\n"
            "| broken |              | -               |\n"
            "└─────────────────────────────────────────┘\n");
  auto raw = Run({"list", "cli-config", "-o", "json"});
  EXPECT_EQ(raw.out,
            R"({"!first":{},"a":{"default_project":"","endpoint":"https://a/v1"},"bare":{},"broken":"not an object",)"
            R"("prod":{"default_project":"p1","endpoint":"https://x/v1"}})"
            "\n");
}

TEST_F(CliConfig, RefusesEmptyOrDottedNamesWithoutWriting) {
  WriteTwoConfigs();
  const std::string before = program.ConfigText();
  const std::vector<std::string> cases[] = {
      {"use", "cli-config", ""},
      {"use", "cli-config", "prod.endpoint"},
      {"delete", "cli-config", ""},
      {"delete", "cli-config", "staging.endpoint"},
      {"set", "cli-config", "--config", "a.b", "--endpoint", "https://x/v1"},
  };
  for (const auto& args : cases) {
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << args[0] << " " << args.back();
    EXPECT_THAT(result.out, HasSubstr("a CLI config name must not be empty or contain \".\""));
    EXPECT_THAT(result.out, Not(HasSubstr("SUCCESS")));
    EXPECT_EQ(program.ConfigText(), before);
  }
}

TEST_F(CliConfig, FailedWriteEndsWithStatusOneAndKeepsTheFile) {
  WriteTwoConfigs();
  const std::string before = program.ConfigText();
  support::ReadOnlyDir readOnly(home / ".vandrel");
  if (!readOnly.Ok()) GTEST_SKIP() << "cannot make the folder read-only here";
  const std::vector<std::string> cases[] = {
      {"use", "cli-config", "staging"},
      {"delete", "cli-config", "staging"},
      {"set", "cli-config", "--config", "new", "--endpoint", "https://n/v1"},
      {"set", "cli-config", "--endpoint", "https://n/v1"},
  };
  for (const auto& args : cases) {
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << args[0] << " " << args.back();
    EXPECT_THAT(result.out, HasSubstr("  ERROR   Could not write config file: "));
    EXPECT_THAT(result.out, Not(HasSubstr("SUCCESS")));
    EXPECT_EQ(program.ConfigText(), before);
  }
}

TEST_F(CliConfig, BrokenFileIsNeverReplaced) {
  support::WriteText(program.ConfigPath(), "{\"configs\": ");
  auto result = Run({"set", "cli-config", "--config", "prod", "--endpoint", "https://x/v1"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.out, HasSubstr("Could not write config file: refusing to overwrite"));
  EXPECT_EQ(program.ConfigText(), "{\"configs\": ");
}

}  // namespace
