#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/system_error.hpp"
#include "base/wide_text.hpp"
#include "support/self_run_win.hpp"
#include "support/temp_dir.hpp"
#include "utils/settings/config_file.hpp"
#include "utils/settings/config_store.hpp"
#include "utils/settings/file_lock.hpp"

namespace {

using vandrel::WideFromUtf8;

// The SID of the user running the tests, in a buffer of its own.
std::vector<char> currentUser() {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<char> user(size);
  const bool known = GetTokenInformation(token, TokenUser, user.data(), size, &size) != 0;
  CloseHandle(token);
  if (!known) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  std::vector<char> copy(GetLengthSid(sid));
  CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

// What the access list of `path` says: whether it is protected from the folder's, and whether it
// lets the owner, who is the current user, alone in.
struct Access {
  bool read = false;
  bool isProtected = false;
  bool ownerIsUser = false;
  DWORD entries = 0;
  bool onlyEntryIsTheUsers = false;
};

Access accessOf(const std::string& path) {
  Access access;
  PSID owner = nullptr;
  ACL* dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring wide = WideFromUtf8(path);
  if (GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return access;
  }
  access.read = true;
  std::vector<char> user = currentUser();
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (GetSecurityDescriptorControl(descriptor, &control, &revision) != 0) {
    access.isProtected = (control & SE_DACL_PROTECTED) != 0;
  }
  access.ownerIsUser = owner != nullptr && !user.empty() && EqualSid(owner, user.data()) != 0;
  if (dacl != nullptr) {
    access.entries = dacl->AceCount;
    void* ace = nullptr;
    if (dacl->AceCount == 1 && GetAce(dacl, 0, &ace) != 0) {
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      access.onlyEntryIsTheUsers = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                                   (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS && !user.empty() &&
                                   EqualSid(&allowed->SidStart, user.data()) != 0;
    }
  }
  LocalFree(descriptor);
  return access;
}

// Wine keeps no access list of a file beyond what the Linux mode bits say: what needs one is
// Windows' alone to show.
bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::size_t entriesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(WriteFileAtomicWin, EverySaveLeavesAFileForItsOwnerAlone) {
  if (underWine()) GTEST_SKIP() << "Wine keeps no access lists of files";
  support::TempDir dir;
  const std::string created = dir / "created.json";
  const std::string saved = dir / "config.json";
  support::WriteText(saved, "{}");  // as the folder's access list has it
  ASSERT_FALSE(utils::WriteFileAtomic(created, "{}", false));
  for (int i = 0; i < 2; ++i) ASSERT_FALSE(utils::WriteFileAtomic(saved, "{\"n\":" + std::to_string(i) + "}", true));
  EXPECT_EQ(support::ReadText(saved), "{\"n\":1}");
  for (const std::string& path : {created, saved}) {
    SCOPED_TRACE(path);
    Access access = accessOf(path);
    ASSERT_TRUE(access.read);
    EXPECT_TRUE(access.isProtected);
    EXPECT_TRUE(access.ownerIsUser);
    EXPECT_EQ(access.entries, 1u);
    EXPECT_TRUE(access.onlyEntryIsTheUsers);
  }
}

TEST(WriteFileAtomicWin, ASaveThatCannotReplaceTheFileLeavesItWhole) {
  support::TempDir dir;
  const std::string path = dir / "config.json";
  support::WriteText(path, R"({"old":true})");
  // Another program holds the file open and lets no one remove it meanwhile.
  HANDLE held = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  vandrel::Error err = utils::WriteFileAtomic(path, R"({"new":true})", true);
  CloseHandle(held);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message().rfind("rename " + path + ": ", 0), 0u) << err.Message();
  EXPECT_EQ(support::ReadText(path), R"({"old":true})");
  EXPECT_EQ(entriesIn(dir.Path()), 1u) << "a temporary file left behind";

  ASSERT_FALSE(utils::WriteFileAtomic(path, R"({"new":true})", true)) << "once the file is free again";
  EXPECT_EQ(support::ReadText(path), R"({"new":true})");
}

TEST(WriteFileAtomicWin, ASaveWaitsForAReaderOfTheFile) {
  support::TempDir dir;
  const std::string path = dir / "config.json";
  support::WriteText(path, R"({"old":true})");
  // Held for a moment as this program's readers hold it, shared for everything: Windows replaces
  // no open file all the same.
  HANDLE reader = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread done([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseHandle(reader);
  });
  vandrel::Error err = utils::WriteFileAtomic(path, R"({"new":true})", true);
  done.join();
  EXPECT_FALSE(err) << err.Message();
  EXPECT_EQ(support::ReadText(path), R"({"new":true})");
  EXPECT_EQ(entriesIn(dir.Path()), 1u) << "a temporary file left behind";
}

TEST(ReadRegularFileWin, RefusesAFolderAndDevices) {
  support::TempDir dir;
  std::string text;
  vandrel::Error err = utils::ReadRegularFile(dir.Path(), 100, text);
  ASSERT_NE(err.As<utils::SystemFailure>(), nullptr) << err.Message();
  EXPECT_EQ(err.Message().rfind("read " + dir.Path() + ": ", 0), 0u) << err.Message();
  EXPECT_EQ(utils::ReadRegularFile("NUL", 100, text).Message(), "read NUL: not a regular file");
  EXPECT_EQ(utils::ReadConfigFile(dir.Path()).state, utils::ConfigFileState::Unreadable);
}

TEST(WriteFileAtomicWin, ALinkIsReadThroughAndItsTargetWritten) {
  support::TempDir dir;
  const std::string target = dir / "real.json";
  const std::string link = dir / "config.json";
  support::WriteText(target, R"({"a":"1"})");
  if (CreateSymbolicLinkW(WideFromUtf8(link).c_str(), WideFromUtf8(target).c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0) {
    GTEST_SKIP() << vandrel::SystemError("this user may not make links").Message();
  }
  if (GetFileAttributesW(WideFromUtf8(link).c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "the link was reported made but is not there (Wine)";
  }
  utils::ConfigFileRead read = utils::ReadConfigFile(link);
  ASSERT_EQ(read.state, utils::ConfigFileState::Loaded) << read.err.Message();
  EXPECT_EQ(read.values, nlohmann::json({{"a", "1"}}));
  ASSERT_FALSE(utils::WriteFileAtomic(link, R"({"b":"2"})", true));
  EXPECT_EQ(support::ReadText(target), R"({"b":"2"})");
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::path(WideFromUtf8(link))));
  EXPECT_EQ(entriesIn(dir.Path()), 2u);
}

// The variable that makes this program, started again by the test below, the second holder of the
// lock it names.
constexpr wchar_t kLockChildVariable[] = L"VANDREL_TEST_LOCK_CHILD";

// Bounds every wait on the other process.
constexpr DWORD kChildMillis = 20000;

// Runs only in the second process: takes the lock, waiting for the first holder, with a mark before
// and after.
TEST(ConfigLockChild, TakesTheLockOnceItIsFree) {
  wchar_t lockPath[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(kLockChildVariable, lockPath, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) GTEST_SKIP() << "started by ConfigLockWin only";
  const std::string path = vandrel::Utf8FromWide(lockPath);
  support::WriteText(path + ".waiting", "yes");
  utils::FileLockResult taken = utils::LockFile(path, std::chrono::milliseconds(kChildMillis));
  ASSERT_FALSE(taken.err) << taken.err.Message();
  support::WriteText(path + ".taken", "yes");
}

TEST(ConfigLockWin, ASecondProcessWaitsForTheFirstHolder) {
  support::TempDir dir;
  const std::string lockPath = utils::ConfigLockPath(dir / "config.json");
  utils::FileLockResult held = utils::LockFile(lockPath, std::chrono::seconds(1));
  ASSERT_FALSE(held.err) << held.err.Message();

  support::SelfRun child(L"ConfigLockChild.*", kLockChildVariable, WideFromUtf8(lockPath));
  ASSERT_TRUE(child.Started());

  // Once it is about to lock, it must still be waiting a while later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildMillis);
  while (!std::filesystem::exists(lockPath + ".waiting") && std::chrono::steady_clock::now() < deadline) {
    if (WaitForSingleObject(child.Process(), 20) == WAIT_OBJECT_0) break;
  }
  EXPECT_EQ(WaitForSingleObject(child.Process(), 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "it did not wait";
  EXPECT_FALSE(std::filesystem::exists(lockPath + ".taken"));
  held.lock = utils::FileLock();
  const std::optional<DWORD> status = child.Wait(kChildMillis);
  ASSERT_TRUE(status) << "it still waits";
  EXPECT_EQ(*status, 0u);
  EXPECT_EQ(support::ReadText(lockPath + ".taken"), "yes");
}

}  // namespace
