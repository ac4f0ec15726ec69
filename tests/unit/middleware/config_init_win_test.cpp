#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/system_error.hpp"
#include "base/wide_text.hpp"
#include "middleware/config_init.hpp"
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

// Windows starts every session with USERPROFILE; a process started without it, as from a
// service or a bare environment, still finds the user's profile folder.
TEST(UserHomeDirWin, FallsBackToTheProfileFolderOfTheProcessUser) {
  EXPECT_EQ(middleware::UserHomeDir(support::FakeEnv({{"USERPROFILE", "C:\\p"}})).first, "C:\\p");
  auto [home, err] = middleware::UserHomeDir(support::FakeEnv({{"HOME", ""}, {"USERPROFILE", ""}}));
  ASSERT_FALSE(err) << err.Message();
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(vandrel::WideFromUtf8(home)))) << home;
}

}  // namespace
