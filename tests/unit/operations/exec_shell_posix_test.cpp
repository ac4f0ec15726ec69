// Files copied into and read out of a real shell in the test's own folder, which the fake
// platform's exec stream runs as a POSIX process.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "exec_fixture.hpp"
#include "operations/exec.hpp"
#include "operations/files.hpp"
#include "support/exec_stream.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace exec_test;

// Against a real shell in the test's own folder.
class ExecShell : public Exec {
 protected:
  void SetUp() override {
    Exec::SetUp();
    // The shell works in the test's own folder, so what a command wrote can be checked directly on
    // disk.
    support::ServeShell(fake, kExec, "/v1", dir.Path());
  }
  // With an empty mode the copy sets no permissions.
  Result<ExecSessionResult> Copy(const std::string& path, const std::string& content, const std::string& mode = "") {
    return CopyToComponent(ctx, *client, {"p", "s", "c", path, content, mode, Api()});
  }
  // A limit of 0 selects the default read limit.
  Result<ReadFromComponentResult> Read(const std::string& path, std::int64_t maxBytes = 0) {
    return ReadFromComponent(ctx, *client, {"p", "s", "c", path, maxBytes, Api()});
  }
  // The seed is fixed, so the same size gives the same bytes and a test can call this again
  // instead of keeping a copy. The size must be at least 1, because the first and middle bytes are
  // overwritten.
  static std::string Random(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    // A zero byte and 0xFF are put in on purpose: text handling that stops at a zero or expects
    // UTF-8 would damage them.
    bytes[0] = '\0';
    bytes[size / 2] = '\xff';
    return bytes;
  }

  support::TempDir dir;
};

TEST_F(ExecShell, OneShotCommands) {
  // The stderr output falls between two writes to stdout, and the result still joins "a b" and "c"
  // and keeps "e" apart.
  auto got = Of(ExecSession(ctx, *client, {"p", "s", "c", {"sh", "-c", "printf 'a b'; printf e >&2; printf c"}, false, Api()}));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.result, R"({"stderr":"e","stdout":"a bc"})");
  // The fake runs nothing that names a path outside the test's folder.
  got = Of(ExecSession(ctx, *client, {"p", "s", "c", {"sh", "-c", "cat /etc/hostname"}, false, Api()}));
  EXPECT_EQ(got.result, R"({"error":"refused: a path outside the test's folder: /etc/hostname","stderr":"","stdout":""})");
}

TEST_F(ExecShell, CopyAndReadBackExactBytes) {
  // 60000 bytes become 80000 characters of base64, which still fits in one shell argument.
  const std::string content = Random(60000);
  // These names break a script that quotes badly: a single quote, a line break, command
  // substitution in both forms, double quotes, a backslash and a star. The last name needs two
  // folders that do not exist yet.
  for (const std::string name : {"plain", "it's here", "new\nline", "$(touch pwned)", "`x` \"q\" \\ *", "sub dir/a/b"}) {
    const std::string path = dir / name;
    auto copied = Of(Copy(path, content));
    EXPECT_EQ(copied.error, "") << name;
    EXPECT_EQ(copied.result, R"({"stderr":"","stdout":""})") << name;
    // The file is read from disk as well as through Read, so a mistake made the same way in both
    // directions cannot cancel itself out.
    EXPECT_EQ(support::ReadText(path), content) << name;
    auto [read, err] = Read(path);
    ASSERT_FALSE(err) << name << ": " << err.Message();
    EXPECT_EQ(read->Content, content) << name;
    EXPECT_EQ(read->Bytes, 60000) << name;
    EXPECT_FALSE(read->Truncated) << name;
  }
  // Had the shell expanded the name with $( ), touch would have run.
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  // Empty content still has to create a file, and reading it back gives zero bytes without an
  // error.
  ASSERT_EQ(Of(Copy(dir / "empty", "")).error, "");
  auto empty = Read(dir / "empty");
  ASSERT_TRUE(empty.value) << empty.err.Message();
  EXPECT_EQ(empty.value->Bytes, 0);
}

TEST_F(ExecShell, ModesAreSetAfterTheWrite) {
  for (const auto& [mode, bits] : {std::pair{"0640", 0640}, std::pair{"755", 0755}, std::pair{"0600", 0600}}) {
    const std::string path = dir / ("m" + std::string(mode));
    ASSERT_EQ(Of(Copy(path, "x", mode)).result, R"({"stderr":"","stdout":""})");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission and special bits, so the
    // comparison is exact.
    EXPECT_EQ(info.st_mode & 07777, static_cast<unsigned>(bits)) << mode;
  }
}

TEST_F(ExecShell, ReadLimits) {
  const std::string path = dir / "f";
  support::WriteText(path, Random(1001));
  // The script reads one byte past the limit. With 1001 bytes and a limit of 1000 that extra byte
  // shows there is more, and it is cut off before the content is returned.
  auto over = Read(path, 1000);
  ASSERT_FALSE(over.err) << over.err.Message();
  EXPECT_TRUE(over.value->Truncated);
  EXPECT_EQ(over.value->Bytes, 1000);
  EXPECT_EQ(over.value->Content, Random(1001).substr(0, 1000));
  // A file exactly as long as the limit is complete and must not be marked as truncated.
  auto at = Read(path, 1001);
  EXPECT_FALSE(at.value->Truncated);
  EXPECT_EQ(at.value->Content, Random(1001));

  // The default limit, read through the shell for real.
  support::WriteText(path, Random(kDefaultReadBytes + 1));
  auto whole = Read(path);
  ASSERT_FALSE(whole.err) << whole.err.Message();
  EXPECT_TRUE(whole.value->Truncated);
  EXPECT_EQ(whole.value->Bytes, kDefaultReadBytes);

  // A missing file and a folder give the same message, since one test for a regular file covers
  // both.
  EXPECT_EQ(Read(dir / "missing").err.Message(), "read failed: ERROR: not a regular file or does not exist");
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(Read(dir / "folder").err.Message(), "read failed: ERROR: not a regular file or does not exist");
}

TEST_F(ExecShell, CopyFailuresShowInTheResult) {
  support::WriteText(dir / "file", "x");
  // The parent of this path is a regular file, so mkdir fails. The command did run, so the failure
  // is found in stderr and not in the call's error.
  auto blocked = Of(Copy(dir / "file/inside", "x"));
  EXPECT_EQ(blocked.error, "");
  EXPECT_NE(blocked.result->find(R"("stderr":"mkdir)"), std::string::npos) << *blocked.result;

  // One command line carries the whole content, and a shell takes at most 128 KiB in one
  // argument: about 96 KiB of content once it is base64.
  auto large = Copy(dir / "large", Random(kMaxCopyBytes));
  // The largest allowed content passes the size check but becomes 349528 base64 characters, far
  // above the 131072 an argument can hold. The session reports this in its result, so the call
  // itself has no error.
  ASSERT_FALSE(large.err) << large.err.Message();
  EXPECT_EQ(large.value->GetError(), "Argument list too long");
  // 92160 bytes become 122880 characters, which leaves 8192 for the rest of the script.
  auto fits = Copy(dir / "fits", Random(90 * 1024));
  ASSERT_TRUE(fits.value) << fits.err.Message();
  EXPECT_EQ(fits.value->GetError(), "");
  EXPECT_EQ(support::ReadText(dir / "fits"), Random(90 * 1024));
}

}  // namespace
