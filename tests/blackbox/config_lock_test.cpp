// The configuration file in the places users leave it: a lock beside it that cannot be had, a lock
// file this user may only read, a link to a file not made yet, a file this user may not read. A
// valid session is never lost to the lock, and a command that must write fails on its own.
//
// Mode bits do not hold for root, so the program runs as "nobody" when the tests run as root.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_oidc.hpp"
#include "support/platform_data.hpp"
#include "support/vandrel_runner.hpp"
#include "utils/settings/config_store.hpp"
#include "utils/settings/file_lock.hpp"
#include "vandrel/json_reader.hpp"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr const char* kLockStagesPath = "/v1/pipeline/projects/p/stages";
// SetUp checks that this path can be executed before a root run relies on it; RunAsUser then
// starts the program through it.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

struct Owner {
  uid_t uid;
  gid_t gid;
};

// The recursive iterator does not yield the root itself, so the root is changed first. lchown
// changes a symbolic link rather than the file it points to. A failed ASSERT here returns from
// this helper, not from the test that called it.
void ChownAll(const std::string& root, Owner owner) {
  ASSERT_EQ(::lchown(root.c_str(), owner.uid, owner.gid), 0) << root;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), owner.uid, owner.gid), 0) << entry.path();
  }
}

// A test stores a session whose ID token has expired, spoils the lock or the configuration file,
// then runs the program as a user bound by mode bits. It compares three things: what was printed,
// which requests reached the fake platform, and what the file holds afterwards. The test process
// itself may be root, so it can still read a file that the program cannot.
class ConfigLock : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() == 0) {
      const struct passwd* nobody = ::getpwnam("nobody");
      const struct group* nogroup = ::getgrnam("nogroup");
      // The skip comes before the platform is started. GoogleTest calls TearDown after a skip in
      // SetUp too, so Stop then runs on a platform that Start was not called for.
      if (nobody == nullptr || nogroup == nullptr || ::access(kSetpriv, X_OK) != 0) {
        GTEST_SKIP() << "running as root without the user nobody, the group nogroup or " << kSetpriv
                     << ": mode bits cannot be tried";
      }
      user = Owner{nobody->pw_uid, nogroup->gr_gid};
    } else {
      // Without root the program runs as the current user, and ChownAll hands the files to the
      // owner they already have.
      user = Owner{::geteuid(), ::getegid()};
    }
    platform.Start();
    data.Stages("p", nlohmann::json::array({{{"name", "qa"}, {"type", "qa"}, {"status", "running"}}}));
  }
  void TearDown() override { platform.Stop(); }

  bool Root() const { return ::geteuid() == 0; }
  std::string Folder() const { return home / ".vandrel"; }
  std::string LockPath() const { return utils::ConfigLockPath(program.ConfigPath()); }

  // Logged in with refresh token "r0", the ID token expired: the next command renews. The home is
  // the user's.
  void StoreExpiredSession() {
    // The fake issuer has to know "r0" beforehand, or the renewal with the stored refresh token
    // would be refused.
    oidc.AcceptRefreshToken("r0");
    program.WriteConfig({{"active_config", "default"},
                         {"configs", {{"default", {{"endpoint", oidc.Endpoint()}}}}},
                         {"token",
                          {{"id_token", oidc.IdToken({{"exp", std::time(nullptr) - 3600}})},
                           {"refresh_token", "r0"},
                           {"access_token", "a0"},
                           {"token_type", "Bearer"}}}});
    // Under root the files just written belong to root, and "nobody" could not use them. Anything
    // created after this call, such as a lock file, needs its own chown.
    ChownAll(home.Path(), user);
  }

  // As the user: "nobody" when the tests run as root.
  support::RunResult RunAsUser(std::vector<std::string> args) const {
    if (!Root()) return program.Run(std::move(args));
    // setpriv changes the user and group and then executes the program in its own place, so the
    // exit code and output are the program's. Clearing the supplementary groups keeps root's
    // groups from granting access that the mode bits should deny.
    std::vector<std::string> wrapped = {"--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
                                        "--clear-groups", support::ProgramUnderTest()};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return program.RunOther(kSetpriv, wrapped);
  }

  // Counts exact path matches among the requests recorded so far, so a test with several rounds
  // compares against a count taken earlier.
  size_t Count(const std::string& path) const {
    auto requests = platform.Requests();
    return static_cast<size_t>(
        std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; }));
  }
  nlohmann::json Token() const { return vandrel::ParseJson(program.ConfigText()).value["token"]; }

  Owner user{};
  // Members are built in the order of declaration: the platform must exist before the two helpers
  // that refer to it, and the home before the program that is given it.
  support::FakePlatform platform;
  support::FakeOidc oidc{platform};
  support::PlatformData data{platform};
  support::TempDir home;
  support::Vandrel program = support::Vandrel(home).Timeout(60s);
};

const std::vector<std::string> kSetConfig = {"set", "cli-config", "--config", "other", "--endpoint", "https://o/v1"};

TEST_F(ConfigLock, ALockThatCannotBeHadCostsNoSession) {
  // Declared outside the loop because the second case must keep its lock while both commands run.
  // The next round or the end of the test drops it.
  std::optional<utils::FileLockResult> held;
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string cause;  // in the warning and in the write's error
  } cases[] = {
      {"a folder the user cannot write", [&] { ::chmod(Folder().c_str(), 0500); }, "open " + LockPath() + ": "},
      {"a holder that keeps the lock past the wait",
       [&] {
         held = utils::LockFile(LockPath(), 1s);
         ASSERT_FALSE(held->err) << held->err.Message();
         // The lock file was made after ChownAll ran, so under root it would be root's. Handing it
         // over leaves the held lock as the reason for failure, not the file's owner.
         ASSERT_EQ(::chown(LockPath().c_str(), user.uid, user.gid), 0);
       },
       "lock " + LockPath() + ": still held by another process after "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::chmod(Folder().c_str(), 0700);
    // The folder is made writable first, since without root a folder left at 0500 by the previous
    // case would refuse this removal.
    std::filesystem::remove(LockPath());
    held.reset();
    StoreExpiredSession();
    c.make();
    const std::string before = program.ConfigText();
    // Requests pile up over the rounds, so the renewal is checked as a difference: if the first
    // case takes the count from 0 to 1, the second must take it from 1 to 2.
    const size_t exchanges = Count("/v1/oidc/token");

    auto result = RunAsUser({"list", "stage", "-p", "p"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("qa"));
    EXPECT_THAT(result.out, Not(HasSubstr("ERROR")));
    // The text after the cause varies, such as the system's error or the time waited, so the start
    // is compared and the newline count proves that the warning is a single line.
    EXPECT_THAT(result.err, StartsWith(" WARNING  Failed to write config: " + c.cause));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // Exactly one exchange and no device login: failing to save the tokens neither repeats the
    // renewal nor sends the user to log in again.
    EXPECT_EQ(Count("/v1/oidc/token"), exchanges + 1);
    EXPECT_EQ(Count("/v1/oidc/device"), 0u);
    ASSERT_FALSE(platform.Requests().empty());
    EXPECT_EQ(platform.Last().path, kLockStagesPath);
    // The listing carries the renewed access token, not the "a0" still in the file, so the new
    // session was used from memory.
    EXPECT_EQ(platform.Last().Header("Authorization"), "Bearer " + oidc.LastAccessToken());
    EXPECT_EQ(program.ConfigText(), before);

    // Storing a configuration is the whole purpose of this command, so here the same cause is an
    // error with status 1 instead of a warning.
    auto set = RunAsUser(kSetConfig);
    EXPECT_EQ(set.exitCode, 1) << set.out << set.err;
    EXPECT_THAT(set.out, StartsWith("  ERROR   Could not write config file: " + c.cause));
    EXPECT_THAT(set.out, Not(HasSubstr("SUCCESS")));
    EXPECT_EQ(program.ConfigText(), before);
  }
  ::chmod(Folder().c_str(), 0700);
}

TEST_F(ConfigLock, ALockFileTheUserMayOnlyReadStillLocks) {
  struct Case {
    const char* name;
    // The case that needs root comes last, because GTEST_SKIP leaves the test at once and the
    // first case should have been checked by then.
    bool rootsOwn;
  } cases[] = {{"the user's own", false}, {"root's", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rootsOwn && !Root()) {
      GTEST_SKIP() << "only root can leave a lock file of root's";
    }
    std::filesystem::remove(LockPath());
    StoreExpiredSession();
    support::WriteText(LockPath(), "");
    if (c.rootsOwn) {
      ASSERT_EQ(::chown(LockPath().c_str(), 0, 0), 0);
    }
    // With 0444 the user cannot open the file for writing, so the save below depends on a lock
    // that can be taken through a read-only open.
    ASSERT_EQ(::chmod(LockPath().c_str(), 0444), 0);

    auto result = RunAsUser({"list", "stage", "-p", "p"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    // Saved, so the lock was had: without it the renewal is kept in memory only.
    nlohmann::json token = Token();
    EXPECT_EQ(token["access_token"], oidc.LastAccessToken());
    EXPECT_EQ(token["refresh_token"], oidc.LastRefreshToken());

    auto set = RunAsUser(kSetConfig);
    EXPECT_EQ(set.exitCode, 0) << set.out << set.err;
    EXPECT_EQ(vandrel::ParseJson(program.ConfigText()).value["configs"]["other"]["endpoint"], "https://o/v1");
    // The lock file keeps its mode: the program neither loosened it nor put a new file with other
    // bits in its place.
    EXPECT_EQ(support::ModeOf(LockPath()), 0444u);
    EXPECT_TRUE(support::HasPrivateMode(program.ConfigPath(), 0600u));
  }
}

TEST_F(ConfigLock, ALinkToAFileNotMadeYetIsWrittenThrough) {
  const std::string target = home / "dotfiles/vandrel.json";
  std::filesystem::create_directories(home / "dotfiles");
  std::filesystem::create_directories(Folder());
  // A relative link is resolved from the folder that holds it, so this one leads from .vandrel up
  // to the home and down to dotfiles/vandrel.json, which does not exist yet.
  std::filesystem::create_symlink("../dotfiles/vandrel.json", program.ConfigPath());

  size_t seen = oidc.PollTimes().size();
  // Login blocks while it polls for approval, so it runs on another thread. The poll count is read
  // before it starts, and approval follows at least one new poll.
  auto running = std::async(std::launch::async, [&] { return program.Run({"login", "--endpoint", oidc.Endpoint()}); });
  // A missed poll is recorded without leaving the test, so the approval is still given and the
  // result is still collected.
  EXPECT_TRUE(oidc.WaitForPolls(seen + 1, 20s));
  oidc.Approve();
  auto result = running.get();
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr(" SUCCESS  Login successful, welcome Test User!\n"));

  // Renaming a finished file over the link would have replaced the link itself and left the target
  // unmade.
  EXPECT_TRUE(std::filesystem::is_symlink(program.ConfigPath()));
  nlohmann::json written = vandrel::ParseJson(support::ReadText(target)).value;
  EXPECT_EQ(written["token"]["access_token"], oidc.LastAccessToken());
  EXPECT_EQ(written["configs"]["default"]["endpoint"], oidc.Endpoint());
  EXPECT_TRUE(support::HasPrivateMode(target, 0600u));
  // Nothing of the write is left beside the link or the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home / "dotfiles"), std::filesystem::directory_iterator()), 1);
}

TEST_F(ConfigLock, AFileTheUserCannotReadIsNamed) {
  if (!Root()) GTEST_SKIP() << "only root can leave a configuration file of root's";
  StoreExpiredSession();
  // The folder stays the user's; just the file changes hands. With mode 0600 it can then be read
  // by root alone.
  ASSERT_EQ(::chown(program.ConfigPath().c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(program.ConfigPath().c_str(), 0600), 0);
  const std::string before = program.ConfigText();
  const std::string line = "  ERROR   Cannot read config file " + program.ConfigPath() + ": Permission denied\n";
  // The second command would write the file. It must stop at the failed read too, since writing
  // without the old contents would lose the stored session.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "stage", "-p", "p"}, kSetConfig}) {
    SCOPED_TRACE(args[0]);
    auto result = RunAsUser(args);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_EQ(result.out, line);
    EXPECT_EQ(program.ConfigText(), before);
  }
  EXPECT_TRUE(platform.Requests().empty());
}

}  // namespace
