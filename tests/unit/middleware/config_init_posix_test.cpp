/*
 * Checks how the configuration below the home folder is created, opened and read on POSIX systems:
 * permissions, links, unreadable files and the choice of home folder. Tests that touch files work
 * in a temporary home with a made-up environment, so the user's own settings stay out of it. Most
 * prepare the folder, open the store through openQuietly and then look at the files or the store.
 */
#include "middleware/config_init.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "middleware/home_folder.hpp"
#include "support/fake_env.hpp"
#include "support/temp_dir.hpp"

namespace {

using support::ReadText;
using support::WriteText;

// The debug lines of the start-up of the configuration below `home`, which must not fail.
std::vector<std::string> openQuietly(utils::ConfigStore& store, const std::string& home) {
  // A failed opening is reported here without ending the test; the lines are returned for a test
  // that expects none.
  std::vector<std::string> debug;
  EXPECT_FALSE(middleware::openConfiguration(store, home, [&](const std::string& line) { debug.push_back(line); }));
  return debug;
}

TEST(OpenConfiguration, TheFolderAndFileMadeAreTheOwnersAlone) {
  support::TempDir home;
  utils::ConfigStore store(support::FakeEnv({}));
  openQuietly(store, home.Path());
  // Owner rights alone, 0600 for the file and 0700 for the folder; the Write below must not widen
  // those of the file.
  EXPECT_EQ(support::ModeOf(home / ".vandrel/config.json"), 0600u);
  EXPECT_EQ(support::ModeOf(home / ".vandrel"), 0700u);
  store.SetDefault("active_config", "default");
  ASSERT_FALSE(store.Write());
  EXPECT_EQ(support::ModeOf(home / ".vandrel/config.json"), 0600u);
}

TEST(OpenConfiguration, KeepsAnExistingFolderAndFile) {
  support::TempDir home;
  WriteText(home / ".vandrel/config.json", R"({"configs":{"default":{"endpoint":"e"}}})");
  ::chmod((home / ".vandrel").c_str(), 0755);
  utils::ConfigStore store(support::FakeEnv({}));
  openQuietly(store, home.Path());
  EXPECT_EQ(store.GetString("configs.default.endpoint"), "e");
  // A folder that was there before keeps its mode instead of being narrowed to 0700.
  EXPECT_EQ(support::ModeOf(home / ".vandrel"), 0755u);
}

TEST(OpenConfiguration, ALinkToAFileNotMadeYetIsCreatedThrough) {
  support::TempDir home;
  std::filesystem::create_directories(home / "dotfiles");
  std::filesystem::create_directories(home / ".vandrel");
  // A relative target is resolved from the link's own folder, so this points to dotfiles beside
  // .vandrel. The target does not exist yet, and opening has to create it there.
  std::filesystem::create_symlink("../dotfiles/vandrel.json", home / ".vandrel/config.json");
  utils::ConfigStore store(support::FakeEnv({}));
  EXPECT_TRUE(openQuietly(store, home.Path()).empty());
  EXPECT_TRUE(std::filesystem::is_symlink(home / ".vandrel/config.json"));
  EXPECT_EQ(ReadText(home / "dotfiles/vandrel.json"), "{}");
  EXPECT_EQ(support::ModeOf(home / "dotfiles/vandrel.json"), 0600u);

  store.Set("author", "me");
  ASSERT_FALSE(store.Write());
  // Writing by a rename onto the link's path would put a plain file in its place; the link has to
  // survive.
  EXPECT_TRUE(std::filesystem::is_symlink(home / ".vandrel/config.json"));
  EXPECT_NE(ReadText(home / "dotfiles/vandrel.json").find("\"me\""), std::string::npos);
}

TEST(UnreadableConfigFile, NamesWhatTheSystemRefusesAndWhereTheTextFails) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string cause;  // empty: no error
  } cases[] = {
      {"a folder in its place", [](const std::string& path) { std::filesystem::create_directories(path); },
       "Is a directory"},
      {"a link to itself", [](const std::string& path) { std::filesystem::create_symlink("config.json", path); },
       "Too many levels of symbolic links"},
      {"a file that does not parse", [](const std::string& path) { WriteText(path, "{not json"); },
       "syntax error while parsing object key - invalid literal; expected string literal at line 1, column 3"},
      {"a key twice", [](const std::string& path) { WriteText(path, "{\"a\": {\"b\": 1,\n \"b\": 2}}"); },
       "duplicate key \"b\" at line 2, column 2"},
      {"no object", [](const std::string& path) { WriteText(path, "\n  []"); },
       "the content is not a JSON object at line 2, column 3"},
      {"a file that parses", [](const std::string& path) { WriteText(path, "{}"); }, ""},
      {"no file", [](const std::string&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir home;
    std::filesystem::create_directories(home / ".vandrel");
    const std::string path = home / ".vandrel/config.json";
    c.make(path);
    utils::ConfigStore store(support::FakeEnv({}));
    // Opening must succeed even on a broken file; the error comes out when UnreadableConfigFile is
    // asked. With no file at all, opening makes one, so that case has no error.
    openQuietly(store, home.Path());
    vandrel::Error err = middleware::UnreadableConfigFile(store);
    EXPECT_EQ(err.Message(), c.cause.empty() ? "" : "Cannot read config file " + path + ": " + c.cause);
  }
}

TEST(InitConfiguration, UsesHomeFromTheEnvironment) {
  support::TempDir home;
  support::TempDir profile;
  // Both variables name a folder, and HOME wins; no configuration may appear in the other.
  utils::ConfigStore store(support::FakeEnv({{"HOME", home.Path()}, {"USERPROFILE", profile.Path()}}));
  ASSERT_FALSE(middleware::initConfiguration({}, store));
  EXPECT_EQ(ReadText(home / ".vandrel/config.json"), "{}");
  EXPECT_FALSE(std::filesystem::exists(profile / ".vandrel"));
}

TEST(UserHomeDir, FallsBackToTheUserDatabase) {
  EXPECT_EQ(middleware::UserHomeDir(support::FakeEnv({{"HOME", "/h"}})).first, "/h");
  // An empty HOME counts as unset, and the home then comes from the passwd entry of the current
  // user.
  auto [home, err] = middleware::UserHomeDir(support::FakeEnv({{"HOME", ""}}));
  ASSERT_FALSE(err);
  EXPECT_EQ(home, ::getpwuid(::getuid())->pw_dir);
}

}  // namespace
