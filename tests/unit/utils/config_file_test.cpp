/*
 * Exercises the reading and replacing of config files with real files in a temporary folder. A
 * read reports a state together with values or an error, and a missing file is kept apart from an
 * unreadable one. Saves work through temporary files beside the target, so several tests count
 * folder entries to show that none is left. An error converts to false on success, hence
 * EXPECT_FALSE around calls that must succeed.
 */
#include "utils/settings/config_file.hpp"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

TEST(ReadConfigFile, States) {
  support::TempDir dir;
  EXPECT_EQ(utils::ReadConfigFile(dir / "none.json").state, utils::ConfigFileState::Missing);
  // A missing parent folder counts as a missing file, not as an unreadable one.
  EXPECT_EQ(utils::ReadConfigFile(dir / "no-folder/none.json").state, utils::ConfigFileState::Missing);
  support::WriteText(dir / "bad.json", "{not json");
  auto bad = utils::ReadConfigFile(dir / "bad.json");
  EXPECT_EQ(bad.state, utils::ConfigFileState::Unreadable);
  // rfind from position 0 can match only at the start, so the parser's own wording after the
  // prefix stays open.
  EXPECT_EQ(bad.err.Message().rfind("parse " + (dir / "bad.json") + ": ", 0), 0u) << bad.err.Message();
  support::WriteText(dir / "good.json", R"({"a":1})");
  auto good = utils::ReadConfigFile(dir / "good.json");
  EXPECT_EQ(good.state, utils::ConfigFileState::Loaded);
  EXPECT_EQ(good.values, nlohmann::json({{"a", 1}}));
}

TEST(ReadConfigFile, NestingPastTheBoundIsUnreadable) {
  support::TempDir dir;
  // The second text is one object around 1000 arrays, 1001 levels in all, so the bound is tested
  // closely as well as far beyond it.
  for (std::string text : {std::string(300000, '[') + std::string(300000, ']'),
                           "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}"}) {
    support::WriteText(dir / "deep.json", text);
    auto read = utils::ReadConfigFile(dir / "deep.json");
    EXPECT_EQ(read.state, utils::ConfigFileState::Unreadable);
    EXPECT_NE(read.err.Message().find("exceeded max depth"), std::string::npos) << read.err.Message();
  }
  // One object around 998 arrays makes 999 levels, which must still load.
  support::WriteText(dir / "deep.json", "{\"a\":" + std::string(998, '[') + std::string(998, ']') + "}");
  EXPECT_EQ(utils::ReadConfigFile(dir / "deep.json").state, utils::ConfigFileState::Loaded);
}

TEST(ReadRegularFile, ReadsAFileWithinItsLimitWhole) {
  support::TempDir dir;
  support::WriteText(dir / "f", "12345");
  // Starts non-empty to show that a read replaces the old content instead of appending to it.
  std::string text = "old";
  // The limit is inclusive: five bytes pass with a limit of 5 and are refused with 4.
  EXPECT_FALSE(utils::ReadRegularFile(dir / "f", 5, text));
  EXPECT_EQ(text, "12345");
  vandrel::Error err = utils::ReadRegularFile(dir / "f", 4, text);
  EXPECT_EQ(err.Message(), "read " + (dir / "f") + ": the file is too large");
  err = utils::ReadRegularFile(dir / "none", 100, text);
  ASSERT_NE(err.As<utils::SystemFailure>(), nullptr) << err.Message();
  EXPECT_EQ(err.Message().rfind("open " + (dir / "none") + ": ", 0), 0u) << err.Message();
}

TEST(WriteFileAtomic, ReplacesItsOwnFileAgainAndAgain) {
  support::TempDir dir;
  const std::string path = dir / "config.json";
  // From the second round on, the target is a file that an earlier save made, with whatever access
  // rights that save gave it.
  for (const char* content : {"{\"n\":1}", "{\"n\":2}", "{\"n\":3}"}) {
    ASSERT_FALSE(utils::WriteFileAtomic(path, content, true)) << content;
    EXPECT_EQ(support::ReadText(path), content);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary file left behind";
}

TEST(WriteFileAtomic, RemovesTheStaleTemporariesOfKilledSaves) {
  support::TempDir dir;
  // Backdates the modification time, since the cleanup tells stale files from fresh ones by age.
  auto age = [&](const std::string& name, int minutes) {
    support::WriteText(dir / name, "{}");
    std::filesystem::last_write_time(dir / name,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes));
  };
  age(".config.json.tmp-AAAAAA", 11);  // a save killed long ago
  age(".config.json.tmp-BBBBBB", 2);   // perhaps a save still running
  age(".other.json.tmp-CCCCCC", 60);   // another file's
  // The suffix has seven characters where the removed name has six, so even an age of 60 minutes
  // does not make it a candidate.
  age(".config.json.tmp-DDDDDDD", 60);  // not a name a save makes
  ASSERT_FALSE(utils::WriteFileAtomic(dir / "config.json", "{}", true));
  EXPECT_FALSE(std::filesystem::exists(dir / ".config.json.tmp-AAAAAA"));
  for (const char* kept : {".config.json.tmp-BBBBBB", ".other.json.tmp-CCCCCC", ".config.json.tmp-DDDDDDD"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
  }
}

TEST(WriteFileAtomic, WithoutReplaceKeepsAnExistingFile) {
  support::TempDir dir;
  support::WriteText(dir / "f", "mine");
  EXPECT_TRUE(utils::WriteFileAtomic(dir / "f", "{}", false));
  EXPECT_EQ(support::ReadText(dir / "f"), "mine");
  EXPECT_FALSE(utils::WriteFileAtomic(dir / "g", "{}", false));
  EXPECT_EQ(support::ReadText(dir / "g"), "{}");
  // Only f and g may remain: the refused write leaves no temporary file either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

}  // namespace
