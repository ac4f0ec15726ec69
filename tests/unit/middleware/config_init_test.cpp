/*
 * Checks how opening the configuration below a home folder settles which file the store uses:
 * config.json, or the config-new.json of an older layout that should be moved over it. The tests
 * lay out files below .vandrel in a temporary home and, apart from the one on fatal failures, run
 * openConfiguration through a helper that gathers its debug lines beside its error. The outcome is
 * then read back from the disk, the debug lines and the store. Where both files exist their
 * modification times matter, so those times are set after the files are written and before the
 * store is opened.
 */
#include "middleware/config_init.hpp"

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_env.hpp"
#include "support/temp_dir.hpp"

namespace {

using support::ReadText;
using support::WriteText;

// Sets the modification time of the file `path` to `seconds` after the epoch.
void setMtime(const std::string& path, long seconds) {
  // The file clock's epoch depends on the implementation, so the seconds go through sys_seconds
  // and from_sys; handing the count straight to the file clock could land on another date.
  std::filesystem::last_write_time(
      path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

// The folder of the configuration below `home` and a separator: its files' paths are this and their
// names, joined as the program joins them (with the system's separator).
std::string configFolder(const support::TempDir& home) {
  // The empty last component adds the trailing separator. Without it, folder + "token" would name
  // a file ".vandreltoken" beside the folder.
  return (std::filesystem::path(home.Path()) / ".vandrel" / "").string();
}

struct Opened {
  std::vector<std::string> debug;
  vandrel::Error err;
};

// Debug lines are gathered in the order they are logged. The store belongs to the caller, so a
// test can go on asking it for its path and values after the call.
Opened open(utils::ConfigStore& store, const std::string& home) {
  Opened result;
  result.err =
      middleware::openConfiguration(store, home, [&](const std::string& line) { result.debug.push_back(line); });
  return result;
}

// A home without the folder gets one with a file holding an empty object. The default is
// registered later, by the caller: GetString gives the empty text until SetDefault, and Write then
// saves the default as well.
TEST(OpenConfiguration, CreatesFolderAndEmptyFile) {
  support::TempDir home;
  utils::ConfigStore store(support::FakeEnv({}));
  auto opened = open(store, home.Path());
  ASSERT_FALSE(opened.err) << opened.err.Message();
  EXPECT_EQ(ReadText(home / ".vandrel/config.json"), "{}");
  EXPECT_EQ(store.Path(), configFolder(home) + "config.json");
  EXPECT_EQ(store.GetString("active_config"), "") << "no default before start-up registers them";

  store.SetDefault("active_config", "default");
  EXPECT_EQ(store.GetString("active_config"), "default");
  ASSERT_FALSE(store.Write());
  // Compared as parsed values, so the spacing Write chooses does not matter.
  EXPECT_EQ(nlohmann::json::parse(ReadText(home / ".vandrel/config.json")), nlohmann::json({{"active_config", "default"}}));
}

// The older file wins when config.json is absent or has a strictly smaller time: 1000 against 2000
// migrates, 2000 against 2000 does not. Migrating also removes the token file, while ignoring
// leaves every file as it was.
TEST(OpenConfiguration, MigratesTheOlderLayout) {
  struct Case {
    const char* name;
    bool withCurrent;
    long currentTime, olderTime;
    bool migrates;
  };
  std::vector<Case> cases = {
      {"only the older file", false, 0, 2000, true},
      {"the older file is newer", true, 1000, 2000, true},
      {"the older file is older", true, 2000, 1000, false},
      {"same time", true, 2000, 2000, false},
  };
  // The endpoint names the file it is written to, so the value read from the store shows which
  // file was loaded.
  const std::string older = R"({"configs":{"default":{"endpoint":"older"}}})";
  const std::string current = R"({"configs":{"default":{"endpoint":"current"}}})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir home;
    std::string folder = configFolder(home);
    WriteText(folder + "config-new.json", older);
    WriteText(folder + "token", "legacy");
    setMtime(folder + "config-new.json", c.olderTime);
    if (c.withCurrent) {
      WriteText(folder + "config.json", current);
      setMtime(folder + "config.json", c.currentTime);
    }
    utils::ConfigStore store(support::FakeEnv({}));
    auto opened = open(store, home.Path());
    ASSERT_FALSE(opened.err);
    // An assertion, not an expectation, because both branches below index debug[0].
    ASSERT_EQ(opened.debug.size(), 1u);
    if (c.migrates) {
      EXPECT_EQ(opened.debug[0], "Migrating " + folder + "config-new.json to " + folder + "config.json");
      EXPECT_EQ(ReadText(folder + "config.json"), older);
      EXPECT_FALSE(std::filesystem::exists(folder + "config-new.json"));
      EXPECT_FALSE(std::filesystem::exists(folder + "token"));
      EXPECT_EQ(store.GetString("configs.default.endpoint"), "older");
    } else {
      EXPECT_EQ(opened.debug[0],
                "Ignoring stale " + folder + "config-new.json; " + folder + "config.json already exists");
      EXPECT_EQ(ReadText(folder + "config.json"), current);
      EXPECT_EQ(ReadText(folder + "config-new.json"), older);
      EXPECT_EQ(ReadText(folder + "token"), "legacy");
      EXPECT_EQ(store.GetString("configs.default.endpoint"), "current");
    }
    EXPECT_EQ(store.Path(), folder + "config.json");
  }
}

// A newer time is not enough to migrate: the older file must also hold a JSON object. Otherwise it
// stays in place together with the token, and config.json keeps its text or is created as "{}".
TEST(OpenConfiguration, AnOlderFileThatIsNoJsonObjectIsNotMigrated) {
  const std::string current = R"({"configs":{"default":{"endpoint":"current"}}})";
  for (bool withCurrent : {true, false}) {
    // The last text is well-formed JSON nested 2000 levels deep; like "[]", it is still reported
    // as a parse failure.
    for (std::string older : {std::string("{\"configs\":"), std::string("[]"), std::string(), std::string(2000, '[') + std::string(2000, ']')}) {
      SCOPED_TRACE(older.substr(0, 20));
      support::TempDir home;
      std::string folder = configFolder(home);
      WriteText(folder + "config-new.json", older);
      WriteText(folder + "token", "legacy");
      setMtime(folder + "config-new.json", 2000);
      if (withCurrent) {
        WriteText(folder + "config.json", current);
        setMtime(folder + "config.json", 1000);
      }
      utils::ConfigStore store(support::FakeEnv({}));
      auto opened = open(store, home.Path());
      ASSERT_FALSE(opened.err);
      ASSERT_FALSE(opened.debug.empty());
      // rfind with position 0 tests for a prefix; the rest of the line is the parser's own wording
      // and is left open.
      EXPECT_EQ(opened.debug[0].rfind("Ignoring unreadable " + folder + "config-new.json: parse ", 0), 0u)
          << opened.debug[0];
      EXPECT_EQ(ReadText(folder + "config-new.json"), older);
      EXPECT_EQ(ReadText(folder + "token"), "legacy");
      EXPECT_EQ(ReadText(folder + "config.json"), withCurrent ? current : "{}");
      EXPECT_EQ(store.Path(), folder + "config.json");
    }
  }
}

// When the rename fails, opening still succeeds: the store works on config-new.json itself, the
// token stays, and a later Write goes to that same file.
TEST(OpenConfiguration, FailedMigrationKeepsTheOlderFileInUse) {
  support::TempDir home;
  std::string folder = configFolder(home);
  WriteText(folder + "config-new.json", R"({"configs":{"default":{"endpoint":"older"}}})");
  WriteText(folder + "token", "legacy");
  // A non-empty folder named config.json cannot be renamed over.
  std::filesystem::create_directories(folder + "config.json/inner");
  // An hour ahead, so that the older file counts as newer than the config.json folder made just
  // before.
  std::filesystem::last_write_time(folder + "config-new.json",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));

  utils::ConfigStore store(support::FakeEnv({}));
  auto opened = open(store, home.Path());
  ASSERT_FALSE(opened.err);
  ASSERT_EQ(opened.debug.size(), 2u);
  EXPECT_EQ(opened.debug[1].rfind("Keeping " + folder + "config-new.json: rename ", 0), 0u) << opened.debug[1];
  EXPECT_EQ(store.Path(), folder + "config-new.json");
  EXPECT_EQ(store.GetString("configs.default.endpoint"), "older");
  EXPECT_EQ(ReadText(folder + "token"), "legacy");

  store.Set("active_config", "prod");
  ASSERT_FALSE(store.Write());
  EXPECT_NE(ReadText(folder + "config-new.json").find("\"prod\""), std::string::npos);
}

// A config.json that does not parse costs one debug line, not an error. The later Write is what
// fails, so the user's damaged text is never replaced by the store's values.
TEST(OpenConfiguration, UnreadableFileIsLeftAlone) {
  support::TempDir home;
  WriteText(home / ".vandrel/config.json", "{not json");
  utils::ConfigStore store(support::FakeEnv({}));
  auto opened = open(store, home.Path());
  ASSERT_FALSE(opened.err);
  ASSERT_EQ(opened.debug.size(), 1u);
  EXPECT_EQ(opened.debug[0].rfind("Failed to read config file: parse ", 0), 0u) << opened.debug[0];
  EXPECT_EQ(ReadText(home / ".vandrel/config.json"), "{not json");
  EXPECT_TRUE(store.Write());
  EXPECT_EQ(ReadText(home / ".vandrel/config.json"), "{not json");
}

// The home given is a regular file, so no folder can be made below it. The message is the context
// and the cause joined by ": ", and both parts can be reached through the typed error.
TEST(OpenConfiguration, FatalFailuresCarryTheirContext) {
  support::TempDir dir;
  WriteText(dir / "file", "x");
  utils::ConfigStore store(support::FakeEnv({}));
  vandrel::Error err = middleware::openConfiguration(store, dir / "file", {});
  ASSERT_TRUE(err);
  auto* setup = err.As<middleware::ConfigSetupError>();
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->Context(), "Failed to create config folder");
  EXPECT_EQ(err.Message(), "Failed to create config folder: " + setup->Cause().Message());
}

}  // namespace
