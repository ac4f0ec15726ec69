#include "utils/settings/config_file.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

TEST(ReadConfigFile, APipeIsUnreadable) {
  support::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  EXPECT_EQ(utils::ReadConfigFile(dir / "pipe.json").state, utils::ConfigFileState::Unreadable);
}

TEST(ReadRegularFile, RefusesWhatCannotBeReadWhole) {
  support::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {dir.Path(), "read " + dir.Path() + ": Is a directory"},
      {dir / "pipe", "read " + (dir / "pipe") + ": not a regular file"},
      {"/dev/zero", "read /dev/zero: not a regular file"},
      {dir / "none", "open " + (dir / "none") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string text;
    vandrel::Error err = utils::ReadRegularFile(c.path, 100, text);
    EXPECT_EQ(err.Message(), c.error) << c.path;
  }
}

TEST(WriteFileAtomic, AFileMadeWithoutReplaceIsTheOwnersAlone) {
  support::TempDir dir;
  ASSERT_FALSE(utils::WriteFileAtomic(dir / "g", "{}", false));
  EXPECT_EQ(support::ModeOf(dir / "g"), 0600u);
}

}  // namespace
