#include "utils/settings/config_file.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;

// Few keys with long values: the time of a write goes into the file, not into building it.
constexpr int kConfigs = 100;

// Waits at most a few seconds for a killed child, so a stuck child fails the test instead of
// hanging it.
bool reap(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The marker of `text` when it is one whole file that the writer below produces, else "".
std::string wholeMarker(const std::string& text) {
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return "";
  if (!parsed.contains("configs") || parsed["configs"].size() != static_cast<size_t>(kConfigs)) return "";
  return parsed.value("marker", "");
}

TEST(WriteFileAtomic, KilledWriterLeavesOldOrNewFileWhole) {
  support::TempDir dir;
  std::string path = dir / "config.json";
  json configs = json::object();
  for (int i = 0; i < kConfigs; ++i) {
    std::string number = std::to_string(i);
    configs["c" + number] = {{"endpoint", "https://host-" + number + ".example/v1"},
                             {"default_project", std::string(10000, static_cast<char>('a' + i % 26))}};
  }
  support::WriteText(path, json({{"configs", configs}, {"marker", "initial"}}).dump(2));

  // Two versions of the file, made beforehand so that the child spends its time writing.
  std::string a = json({{"configs", configs}, {"marker", "a"}}).dump(2);
  std::string b = json({{"configs", configs}, {"marker", "b"}}).dump(2);
  auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(utils::WriteFileAtomic(path, a, true));
  auto writeTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::random_device seed;
  unsigned seedValue = seed();
  std::mt19937 random(seedValue);
  SCOPED_TRACE("seed " + std::to_string(seedValue));
  std::uniform_int_distribution<long> delay(0, 4 * writeTime.count());
  int killedMidWrite = 0;
  for (int round = 0; round < 20; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0;; ++i) (void)utils::WriteFileAtomic(path, i % 2 ? a : b, true);  // killed mid-write
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(reap(pid));
    std::string text = support::ReadText(path);
    std::string marker = wholeMarker(text);
    ASSERT_TRUE(marker == "initial" || marker == "a" || marker == "b") << "torn file of " << text.size() << " bytes";
    EXPECT_EQ(support::ModeOf(path), 0600u);
    // A temporary file left behind shows that the kill came in the middle of a write.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      if (entry.path() != path) {
        ++killedMidWrite;
        std::filesystem::remove(entry.path());
      }
    }
  }
  RecordProperty("killed_mid_write", killedMidWrite);
  // The delays are scaled to the time of one write, so most kills land inside one; none at all
  // would mean this test no longer tests anything.
  EXPECT_GT(killedMidWrite, 0);
}

TEST(ReadConfigFile, States) {
  support::TempDir dir;
  EXPECT_EQ(utils::ReadConfigFile(dir / "none.json").state, utils::ConfigFileState::Missing);
  EXPECT_EQ(utils::ReadConfigFile(dir / "no-folder/none.json").state, utils::ConfigFileState::Missing);
  support::WriteText(dir / "bad.json", "{not json");
  auto bad = utils::ReadConfigFile(dir / "bad.json");
  EXPECT_EQ(bad.state, utils::ConfigFileState::Unreadable);
  EXPECT_EQ(bad.err.Message().rfind("parse " + (dir / "bad.json") + ": ", 0), 0u) << bad.err.Message();
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  EXPECT_EQ(utils::ReadConfigFile(dir / "pipe.json").state, utils::ConfigFileState::Unreadable);
}

TEST(ReadConfigFile, NestingPastTheBoundIsUnreadable) {
  support::TempDir dir;
  for (std::string text : {std::string(300000, '[') + std::string(300000, ']'),
                           "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}"}) {
    support::WriteText(dir / "deep.json", text);
    auto read = utils::ReadConfigFile(dir / "deep.json");
    EXPECT_EQ(read.state, utils::ConfigFileState::Unreadable);
    EXPECT_NE(read.err.Message().find("exceeded max depth"), std::string::npos) << read.err.Message();
  }
  support::WriteText(dir / "deep.json", "{\"a\":" + std::string(998, '[') + std::string(998, ']') + "}");
  EXPECT_EQ(utils::ReadConfigFile(dir / "deep.json").state, utils::ConfigFileState::Loaded);
}

TEST(ReadRegularFile, RefusesWhatCannotBeReadWhole) {
  support::TempDir dir;
  support::WriteText(dir / "f", "12345");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::size_t limit;
    std::string error;  // empty: read
  } cases[] = {
      {dir / "f", 5, ""},
      {dir / "f", 4, "read " + (dir / "f") + ": the file is too large"},
      {dir.Path(), 100, "read " + dir.Path() + ": Is a directory"},
      {dir / "pipe", 100, "read " + (dir / "pipe") + ": not a regular file"},
      {"/dev/zero", 100, "read /dev/zero: not a regular file"},
      {dir / "none", 100, "open " + (dir / "none") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string text = "old";
    vandrel::Error err = utils::ReadRegularFile(c.path, c.limit, text);
    EXPECT_EQ(err ? err.Message() : "", c.error) << c.path;
    if (c.error.empty()) {
      EXPECT_EQ(text, "12345");
    }
  }
}

TEST(WriteFileAtomic, RemovesTheStaleTemporariesOfKilledSaves) {
  support::TempDir dir;
  auto age = [&](const std::string& name, int minutes) {
    support::WriteText(dir / name, "{}");
    time_t when = std::time(nullptr) - minutes * 60;
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
  };
  age(".config.json.tmp-AAAAAA", 11);  // a save killed long ago
  age(".config.json.tmp-BBBBBB", 2);   // perhaps a save still running
  age(".other.json.tmp-CCCCCC", 60);   // another file's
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
  EXPECT_EQ(support::ModeOf(dir / "g"), 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

}  // namespace
