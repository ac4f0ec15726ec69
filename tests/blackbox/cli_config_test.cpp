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

// Runs the real program in a temporary home and judges it by three things: the printed line, the
// exit code and the configuration file read back from disk. Most tests seed the file with
// WriteTwoConfigs(), keep its text as a baseline and compare after each command. The runs of one
// test share the file, so the order of the commands within a test matters.
class CliConfig : public testing::Test {
 protected:
  support::RunResult Run(std::vector<std::string> args) { return program.Run(std::move(args)); }
  // Reads the file anew on each call, so a copy taken before a command does not show what that
  // command did. A file that is no longer valid JSON makes the parse throw and the test fail.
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
    // Good for comparing equality, not order: the nanoseconds are not padded, so 5 ns after second
    // 10 gives "10.5" and 40 ns gives "10.40".
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }

  // Declared before `program`, which is built from it: members are initialized in the order of
  // their declarations.
  support::TempDir home;
  support::Vandrel program = support::Vandrel(home).Endpoint("http://127.0.0.1:9/v1");
};

TEST_F(CliConfig, FreshHomeCreatesTheActiveConfigInLowerCase) {
  auto result = Run({"set", "cli-config", "--config", "Prod", "--endpoint", "https://x/v1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, " SUCCESS  CLI config 'prod' has been created\n");
  // Compared as text, not as parsed JSON, so that the sorted keys, the indent of two and the final
  // line break count too. The author and the oidc_id are written although nobody passed them.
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
  // Unlike the fixture's program this one is given no endpoint, neither here nor by a flag, and
  // the new entry holds an empty one.
  support::Vandrel fresh(other);
  auto unnamed = fresh.Run({"set", "cli-config"});
  EXPECT_EQ(unnamed.out, " SUCCESS  CLI config 'default' has been created\n");
  EXPECT_EQ(json::parse(fresh.ConfigText())["configs"], json::parse(R"({"default":{"endpoint":""}})"));
}

TEST_F(CliConfig, SetCreatesWithTheActiveEndpointAndUpdatesKeepingTheRest) {
  WriteTwoConfigs();
  // "qa" does not exist yet and no endpoint is given, so it takes that of the active "prod", with
  // a warning. Only the endpoint is taken over: the default project "p1" is not copied.
  auto created = Run({"--access-key", "kid:secret", "set", "cli-config", "--config", "QA"});
  EXPECT_EQ(created.out,
            " WARNING  API endpoint cannot be empty, keeping the existing one: https://x/v1\n"
            " SUCCESS  CLI config 'qa' has been created\n");
  json config = Config();
  EXPECT_EQ(config["configs"]["qa"], json::parse(R"({"endpoint":"https://x/v1"})"));
  // Creating a configuration does not activate it when another one is active already.
  EXPECT_EQ(config["active_config"], "prod");
  // Neither the run-only access key nor a lost key.
  EXPECT_EQ(config["token"], json::parse(R"({"token_type":"Bearer","access_token":"stored"})"));
  EXPECT_EQ(config["foo"], "bar");
  EXPECT_THAT(program.ConfigText(), Not(HasSubstr("kid:secret")));
  EXPECT_TRUE(support::HasPrivateMode(program.ConfigPath(), 0600u));

  // Without `--config` the active configuration is the target, and its default project stays
  // because only the endpoint was passed.
  auto endpointOnly = Run({"set", "cli-config", "--endpoint", "https://y/v1"});
  EXPECT_EQ(endpointOnly.out, " SUCCESS  CLI config 'prod' has been updated\n");
  EXPECT_EQ(Config()["configs"]["prod"], json::parse(R"({"endpoint":"https://y/v1","default_project":"p1"})"));

  // An empty default project that is passed explicitly counts as a change and is stored as "",
  // with the key kept. The expected endpoint is the one set by the step before.
  auto cleared = Run({"set", "cli-config", "--default-project", ""});
  EXPECT_EQ(cleared.out, " SUCCESS  CLI config 'prod' has been updated\n");
  EXPECT_EQ(Config()["configs"]["prod"], json::parse(R"({"endpoint":"https://y/v1","default_project":""})"));

  auto named = Run({"set", "cli-config", "--config", "Staging", "--default-project", "p2"});
  EXPECT_EQ(named.out, " SUCCESS  CLI config 'staging' has been updated\n");
  EXPECT_EQ(Config()["configs"]["staging"], json::parse(R"({"endpoint":"https://s/v1","default_project":"p2"})"));

  // The text alone would not show a save that writes the same bytes again; the modification time
  // does.
  std::string before = program.ConfigText(), mtime = Mtime();
  auto nothing = Run({"set", "cli-config"});
  EXPECT_EQ(nothing.exitCode, 0);
  EXPECT_EQ(nothing.out, " WARNING  Nothing changed. Everything is hunky dory.\n");
  EXPECT_EQ(program.ConfigText(), before);
  EXPECT_EQ(Mtime(), mtime);
}

TEST_F(CliConfig, EnvironmentEndpointNeverReachesTheFile) {
  WriteTwoConfigs();
  // The environment overrides the endpoint of "prod" and brings in an "other" that the file does
  // not have. The command changes only "staging", so a save that wrote out the merged values would
  // put both into the file.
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
  // The rows depend on their order: the first activates "staging", which the second finds active
  // and the third leaves active, and the last goes back to "prod".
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
    // The exit code is 0 in all rows, even for the unknown name with its error line, so only the
    // output tells the outcomes apart.
    EXPECT_EQ(result.exitCode, 0) << c.arg;
    EXPECT_EQ(result.out, c.out) << c.arg;
    EXPECT_EQ(Config()["active_config"], c.active) << c.arg;
    // A row without a success line must leave the file as it was, byte for byte.
    if (c.out.find("SUCCESS") == std::string::npos) {
      EXPECT_EQ(program.ConfigText(), before) << c.arg;
    }
    EXPECT_EQ(Config()["foo"], "bar");
  }
}

TEST_F(CliConfig, DeleteGuardsTheActiveConfigWhateverTheCase) {
  WriteTwoConfigs();
  const std::string before = program.ConfigText();
  // The name is put into lower case before it is compared with the active one; all three spellings
  // are refused, and the message shows 'prod'.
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
  // One comparison covers the three refusals and the unknown name, as the baseline was taken
  // before them.
  EXPECT_EQ(program.ConfigText(), before);

  auto deleted = Run({"delete", "cli-config", "STAGING"});
  EXPECT_EQ(deleted.out, " SUCCESS  CLI config 'staging' has been deleted\n");
  json config = Config();
  // Comparing the whole map shows both that "staging" is gone and that "prod" kept all its values.
  EXPECT_EQ(config["configs"], json::parse(R"({"prod":{"endpoint":"https://x/v1","default_project":"p1"}})"));
  EXPECT_EQ(config["token"]["access_token"], "stored");
  EXPECT_TRUE(support::HasPrivateMode(program.ConfigPath(), 0600u));
}

// Rows go in byte order of the name cell as shown: "* prod" after a hand-written "!first", before "a".
TEST_F(CliConfig, ListSortsByTheShownNameAndRawTheMap) {
  // Entries as a person might leave them: an empty project, an entry that is no object, one
  // without any values, and a name that sorts before the marker of the active one.
  program.WriteConfig(json::parse(R"({"active_config":"prod","configs":{
      "a":{"endpoint":"https://a/v1","default_project":""},"prod":{"endpoint":"https://x/v1","default_project":"p1"},
      "broken":"not an object","bare":{},"!first":{}}})"));
  auto table = Run({"list", "cli-configs"});
  EXPECT_EQ(table.exitCode, 0) << table.err;
  // The marker is part of the sorted text: by its bare name "prod" would come last. A missing and
  // an empty project both show "-", a missing endpoint stays blank, and the entry that is no
  // object still gets its row.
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
  // The raw output is the map itself: sorted by the bare names, so that "prod" is last, without
  // the marker, and with the text of "broken" passed through unchanged. The singular "cli-config"
  // works like the plural used above.
  auto raw = Run({"list", "cli-config", "-o", "json"});
  EXPECT_EQ(raw.out,
            R"({"!first":{},"a":{"default_project":"","endpoint":"https://a/v1"},"bare":{},"broken":"not an object",)"
            R"("prod":{"default_project":"p1","endpoint":"https://x/v1"}})"
            "\n");
}

TEST_F(CliConfig, RefusesEmptyOrDottedNamesWithoutWriting) {
  WriteTwoConfigs();
  const std::string before = program.ConfigText();
  // "prod.endpoint" and "staging.endpoint" spell the way to values that exist in the file, so a
  // name taken as a path would find something to activate or delete.
  const std::vector<std::string> cases[] = {
      {"use", "cli-config", ""},
      {"use", "cli-config", "prod.endpoint"},
      {"delete", "cli-config", ""},
      {"delete", "cli-config", "staging.endpoint"},
      {"set", "cli-config", "--config", "a.b", "--endpoint", "https://x/v1"},
  };
  for (const auto& args : cases) {
    auto result = Run(args);
    // A malformed name ends with status 1, whereas a well-formed but unknown one given to "use" or
    // "delete" ends with 0.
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
  // Permission bits do not stop a superuser, for example; the saves would then go through and the
  // checks below would fail for no fault of the program.
  if (!readOnly.Ok()) GTEST_SKIP() << "cannot make the folder read-only here";
  // Each way to a save once: activating, deleting, creating and updating. All four would succeed
  // in a writable folder, so the write is the only thing that can fail.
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
    // The success line may only come after the save, so a failed one must not have printed it
    // already.
    EXPECT_THAT(result.out, Not(HasSubstr("SUCCESS")));
    EXPECT_EQ(program.ConfigText(), before);
  }
}

// A file that does not parse, or that gives a key twice, stops every command that reads the
// configuration before it asks the platform anything or logs in, and stays as it is; going on
// without its values would point the user at the endpoint or the login, and the next save would
// lose what the file holds.
TEST(BrokenConfigFile, StopsEveryCommandBeforeAnyRequest) {
  // This platform does listen, so a request sent by mistake would be recorded and found by the
  // check at the end.
  support::FakePlatform platform;
  platform.Start();
  struct Case {
    const char* name;
    std::string text;
    // The end of the error line, with the position in the file. In the token row the text has 39
    // characters and the missing quote is noticed at column 40; in the nested row 5 characters
    // precede the brackets, so column 1005 is the thousandth "[".
    std::string cause;
  } cases[] = {
      {"a trailing comma", "{\n  \"active_config\": \"default\",\n}\n",
       "syntax error while parsing object key - unexpected '}'; expected string literal at line 3, column 1"},
      {"a comment", "{\n  // mine\n  \"active_config\": \"default\"\n}\n",
       "syntax error while parsing object key - invalid literal; expected string literal at line 2, column 3"},
      {"two configs objects",
       "{\n  \"configs\": {\"a\": {\"endpoint\": \"https://a/v1\"}},\n  \"configs\": {\"b\": {}}\n}\n",
       "duplicate key \"configs\" at line 3, column 3"},
      {"a token cut off", "{\"token\": {\"access_token\": \"secret-part",
       "syntax error while parsing value - invalid string: missing closing quote at line 1, column 40"},
      {"nested past the reader's bound", "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}",
       "exceeded max depth at line 1, column 1005"},
  };
  // One command that only reads the configuration, one that asks the platform, one that logs in
  // and one that would save over the broken file.
  const std::vector<std::vector<std::string>> commands = {
      {"list", "cli-config"},
      {"list", "stage", "-p", "p1"},
      {"login"},
      {"set", "cli-config", "--config", "prod", "--endpoint", "https://x/v1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir home;
    support::Vandrel program = support::Vandrel::Against(platform, home);
    support::WriteText(program.ConfigPath(), c.text);
    for (const auto& args : commands) {
      auto result = program.Run(args, "");
      EXPECT_EQ(result.exitCode, 1) << args[1];
      // The whole output is compared, so nothing may be printed besides the error line.
      EXPECT_EQ(result.out, "  ERROR   Cannot read config file " + support::ProgramPath(program.ConfigPath()) + ": " +
                                c.cause + "\n")
          << args[1];
      // An error that quoted the text read last would show the beginning of the stored token on
      // the terminal.
      EXPECT_THAT(result.out + result.err, Not(HasSubstr("secret-part")));
      EXPECT_EQ(program.ConfigText(), c.text) << args[1];
    }
    // What needs no configuration has to keep working with the same broken file still in place.
    auto version = program.Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out, HasSubstr("Vandrel CLI"));
    // The output of "completion" is loaded by a shell as a script, so an error line in it would be
    // run as a command.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"help"}, {"completion", "bash"}}) {
      auto result = program.Run(args);
      EXPECT_EQ(result.exitCode, 0) << args[0];
      EXPECT_THAT(result.out, Not(HasSubstr("Cannot read config file"))) << args[0];
    }
  }
  // The platform is not reset between the cases, so this one check covers every command run above.
  EXPECT_TRUE(platform.Requests().empty());
  platform.Stop();
}

// Values a person wrote by hand into the file: a number where a text belongs is that number
// wherever it is used, and a huge one is cut short in the error line that echoes it.
TEST(HandEditedConfigValues, ReadAsTheCommandsUseThem) {
  support::FakePlatform platform;
  platform.Start();
  support::TempDir home;
  support::Vandrel program = support::Vandrel::Against(platform, home);
  struct Case {
    const char* name;
    // Kept as JSON rather than as text, so that 123 reaches the file as a number without quotes.
    json project;
    std::string listed;  // the default-project cell of `list cli-config`
    // The first character also selects the checks below: "/" means that a request with this path
    // is expected, anything else that the command fails with this beginning.
    std::string stages;  // what `list stage` says: the path it asked, or a beginning of its error line
  } cases[] = {
      {"a number", 123, "| 123 ", "/v1/pipeline/projects/123/stages"},
      {"a text of 1 MB", std::string(1 << 20, 'x'), "| xxxx", "  ERROR   Failed to get stages: Get \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.WriteConfig(
        json{{"active_config", "default"}, {"configs", {{"default", {{"default_project", c.project}}}}}});
    auto listed = program.Run({"list", "cli-config"});
    EXPECT_EQ(listed.exitCode, 0) << listed.out;
    EXPECT_THAT(listed.out, HasSubstr(c.listed));
    // "| - " is the cell of a project that is not set, which is what a value dropped for its type
    // would turn into.
    EXPECT_THAT(listed.out, Not(HasSubstr("| - ")));

    platform.Reset();
    auto stages = program.Run({"list", "stage", "--access-key", "k:s"});
    if (c.stages.front() == '/') {
      // ASSERT and not EXPECT, because calling back() on an empty list is undefined.
      ASSERT_FALSE(platform.Requests().empty()) << stages.out;
      EXPECT_EQ(platform.Requests().back().path, c.stages);
    } else {
      EXPECT_EQ(stages.exitCode, 1);
      EXPECT_THAT(stages.out, testing::StartsWith(c.stages));
      // The quoted address is cut within the long name: an ellipsis, the closing quote and a
      // colon, after which the cause still follows.
      EXPECT_THAT(stages.out, HasSubstr("xxx\u2026\": "));
      // The name alone has 1048576 characters, so the bound fails if it is echoed in full
      // anywhere. The failure message is cut to 600 as well, to keep the test log readable.
      EXPECT_LT(stages.out.size(), 600u) << stages.out.substr(0, 600);
    }
  }
  platform.Stop();
}

}  // namespace
