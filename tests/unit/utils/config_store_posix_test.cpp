/*
 * Checks how a ConfigStore saves when its path is a symbolic link. A link that resolves stays a
 * link while its target is rewritten, and a link that cannot be read blocks the save. The
 * environment lookup returns an empty string for every name, so only the file and Set supply
 * values.
 */
#include "utils/settings/config_store.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using support::ReadText;
using support::WriteText;

TEST(ConfigStore, WriteLeavesMode0600AndFollowsALink) {
  support::TempDir dir;
  WriteText(dir / "real.json", R"({"a":"1"})");
  ::chmod((dir / "real.json").c_str(), 0644);
  std::filesystem::create_symlink(dir / "real.json", dir / "config.json");
  utils::ConfigStore store([](const std::string&) { return std::string(); });
  store.Load(dir / "config.json");
  store.Set("b", "2");
  ASSERT_FALSE(store.Write());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "config.json"));
  EXPECT_EQ(json::parse(ReadText(dir / "real.json")), json({{"a", "1"}, {"b", "2"}}));
  // The file began as 0644, so the save must narrow the mode rather than keep it.
  EXPECT_EQ(support::ModeOf(dir / "real.json"), 0600u);
  // Nothing but the two names and the lock beside the link is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
  // The lock takes its name from the path given to Load, not from the link's target.
  EXPECT_TRUE(std::filesystem::exists(dir / "config.json.lock"));
}

TEST(ConfigStore, ALinkToItselfIsNeverWritten) {
  support::TempDir dir;
  const std::string path = dir / "config.json";
  // The relative target is resolved in the link's own folder, so the link leads back to itself.
  std::filesystem::create_symlink("config.json", path);
  utils::ConfigStore store([](const std::string&) { return std::string(); });
  EXPECT_EQ(store.Load(path).state, utils::ConfigFileState::Unreadable);
  store.Set("author", "me");
  vandrel::Error err = store.Write();
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("refusing to overwrite"), std::string::npos) << err.Message();
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
