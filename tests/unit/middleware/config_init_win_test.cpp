#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/path_text.hpp"
#include "base/system_error.hpp"
#include "middleware/config_init.hpp"
#include "middleware/home_folder.hpp"
#include "support/fake_env.hpp"
#include "support/temp_dir.hpp"

namespace {

// ERROR_DIRECTORY_NOT_SUPPORTED, what reading a folder as the file fails with.
constexpr int kFolderNotAFile = 336;

TEST(UnreadableConfigFileWin, NamesAFolderInPlaceOfTheFile) {
  support::TempDir home;
  const std::string path = (std::filesystem::path(home.Path()) / ".vandrel" / "config.json").string();
  std::filesystem::create_directories(path);
  utils::ConfigStore store(support::FakeEnv({}));
  ASSERT_FALSE(middleware::openConfiguration(store, home.Path(), {}));
  EXPECT_EQ(middleware::UnreadableConfigFile(store).Message(),
            "Cannot read config file " + path + ": " + vandrel::SystemReason(kFolderNotAFile));
  EXPECT_TRUE(store.Write()) << "an unreadable file is never replaced";
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

// HOME is a Unix shell's (Git Bash, MSYS2): read, it would give that shell another configuration
// than cmd's, and its "/c/Users/a" a folder on the current drive.
TEST(InitConfigurationWin, UsesTheProfileFolderWhateverHomeSays) {
  support::TempDir profile;
  support::TempDir home;
  utils::ConfigStore store(support::FakeEnv({{"HOME", home.Path()}, {"USERPROFILE", profile.Path()}}));
  ASSERT_FALSE(middleware::initConfiguration({}, store));
  EXPECT_EQ(support::ReadText(profile / ".vandrel/config.json"), "{}");
  EXPECT_FALSE(std::filesystem::exists(home / ".vandrel"));
}

// Windows starts every session with USERPROFILE; a process started without it, as from a
// service or a bare environment, still finds the user's profile folder.
TEST(UserHomeDirWin, FallsBackToTheProfileFolderOfTheProcessUser) {
  EXPECT_EQ(middleware::UserHomeDir(support::FakeEnv({{"USERPROFILE", "C:\\p"}})).first, "C:\\p");
  auto [home, err] = middleware::UserHomeDir(support::FakeEnv({{"HOME", "/c/Users/a"}, {"USERPROFILE", ""}}));
  ASSERT_FALSE(err) << err.Message();
  EXPECT_NE(home, "/c/Users/a");
  EXPECT_TRUE(std::filesystem::is_directory(vandrel::PathFromUtf8(home))) << home;
}

}  // namespace
