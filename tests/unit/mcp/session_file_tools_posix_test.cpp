// The file tools against a real shell in the test's own folder, which the fake platform's exec
// stream runs as a POSIX process: the bytes exact in base64 and the modes as asked.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "session_tools_fixture.hpp"
#include "support/exec_stream.hpp"
#include "support/temp_dir.hpp"
#include "utils/formats/base64.hpp"

namespace {

using namespace session_tools_test;

// Against a real shell in the test's own folder.
class FileToolsTest : public SessionToolsTest {
 protected:
  // The base set-up goes first because it builds the client, the endpoint and the server; the
  // shell is then attached to the exec path under the same /v1 prefix.
  void SetUp() override {
    SessionToolsTest::SetUp();
    support::ServeShell(fake, kExec, "/v1", dir.Path());
  }
  // `extra` is spliced in as raw JSON before the closing brace, so it must be empty or start with
  // a comma: `,"max_bytes":2` adds one more argument after the path. The path itself goes through
  // the JSON type, which escapes it.
  std::string Args(const std::string& path, const std::string& extra = "") {
    return R"({"project":"p","stage":"s","component":"c","path":)" + Text(json(path)) + extra + "}";
  }
  // Element 2 follows "sh" and "-c". It comes from the latest POST, so after a call that sends
  // nothing this still shows the script of an earlier one.
  std::string ScriptSent() {
    return json::parse(LastPost().body)["command"][2].get<std::string>();
  }

  support::TempDir dir;
};

TEST_F(FileToolsTest, CopyToDecodesTheContentAndReportsItsBytes) {
  const std::string path = dir / "a b";
  json result = Structured(Call("vandrel_copy_to_component", Args(path, R"(,"content_base64":"AAECAwQF","mode":"0755")")));
  // AAECAwQF is eight base64 characters without padding, so it decodes to 8 / 4 * 3 = 6 bytes.
  // `bytes` counts these, not the characters sent.
  EXPECT_EQ(result, json({{"result", {{"stdout", ""}, {"stderr", ""}}}, {"path", path}, {"bytes", 6}}));
  auto body = json::parse(LastPost().body);
  EXPECT_EQ(body["tty"], false);
  // The whole script is compared because its order matters: `set -e` stops it at the first failing
  // command, the folder must exist before the redirection opens the file, and chmod needs the file
  // to be there.
  EXPECT_EQ(body["command"], json({"sh", "-c",
                                   "set -e; mkdir -p \"$(dirname '" + path + "')\"; printf '%s' 'AAECAwQF' | base64 -d > '" +
                                       path + "'; chmod 0755 '" + path + "'"}));
  // The length is passed because the content starts with a zero byte; without it the expected
  // string would be empty.
  EXPECT_EQ(support::ReadText(path), std::string("\0\1\2\3\4\5", 6));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  // A path with a quote stays one word.
  const std::string quoted = dir / "it's";
  EXPECT_EQ(Structured(Call("vandrel_copy_to_component", Args(quoted, R"(,"content_base64":"aGk=")")))["bytes"], 2);
  // Inside single quotes the shell has no escape, so the script closes the word, adds \' and opens
  // it again: it's becomes 'it'\''s'.
  EXPECT_NE(ScriptSent().find("> '" + dir.Path() + "/it'\\''s'"), std::string::npos) << ScriptSent();
  EXPECT_EQ(support::ReadText(quoted), "hi");

  // A failing script is no tool error: its output comes back.
  support::WriteText(dir / "file", "x");
  // The parent of this path is a regular file, so mkdir fails and `set -e` ends the script before
  // anything is written. `bytes` is still 1, the decoded size of eA==, and so is no proof of a
  // write.
  result = Structured(Call("vandrel_copy_to_component", Args(dir / "file/inside", R"(,"content_base64":"eA==")")));
  EXPECT_EQ(result["result"]["stderr"].get<std::string>().rfind("mkdir", 0), 0u) << Text(result);
  EXPECT_EQ(result["bytes"], 1);
}

TEST_F(FileToolsTest, CopyToRefusesBeforeAnyRequest) {
  struct Case {
    std::string arguments;
    std::string error;
  };
  // The reported offsets differ in kind: AAE lacks its fourth character and is reported at the
  // start of its group, 0, while AA*A is reported at the bad character itself, 2. The large
  // content is 256 * 1024 + 1 bytes, one over the limit.
  const Case cases[] = {
      {Args(dir / "x", R"(,"content_base64":"AAE")"),
       "content_base64 is not valid base64: illegal base64 data at input byte 0"},
      {Args(dir / "x", R"(,"content_base64":"AA*A")"),
       "content_base64 is not valid base64: illegal base64 data at input byte 2"},
      {Args("tmp/x", R"(,"content_base64":"AAAA")"), "path must be absolute"},
      {Args(dir / "x", R"(,"content_base64":")" + utils::Base64Encode(std::string(262145, 'x')) + "\""),
       "content too large: 262145 bytes exceeds 262144 byte limit; split the file or use a config-data upload"},
      {Args(dir / "x", R"(,"content_base64":"AAAA","mode":"u+x")"),
       R"(mode "u+x" must be a 3- or 4-digit octal value (e.g. 0644))"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(Call("vandrel_copy_to_component", c.arguments)), c.error);
  // Checked after the whole table, so a single request from one of the refused calls fails the
  // test.
  EXPECT_TRUE(fake.Requests().empty());
}

// The same bytes, exact in base64 and as text with each byte that is not UTF-8 replaced; a
// character cut at the limit is such a byte too.
TEST_F(FileToolsTest, ReadToolsReturnTheBytesReadAsBase64OrText) {
  const std::string path = dir / "f";
  // The length 12 keeps the zero byte and what follows it: 2 for ok, 2 invalid bytes, 2 for zero
  // and tab, 4 for "end " and 2 for the last character.
  const std::string bytes = std::string("ok\xff\xfe\0\tend \xc3\xa9", 12);
  const std::string text = std::string("ok") + kFffd + kFffd + std::string("\0\tend ", 6);
  support::WriteText(path, bytes);
  struct Case {
    const char* extra;
    std::string content;
    int count;
    bool truncated;
  };
  // A limit equal to the size, 12, is not a truncation. At 11 the cut falls between c3 and a9, so
  // the lone c3 is replaced. `count` is the bytes read from the file, not the length of the text,
  // where each replacement takes three bytes.
  const Case cases[] = {
      {"", text + "\xc3\xa9", 12, false},
      {R"(,"max_bytes":12)", text + "\xc3\xa9", 12, false},
      {R"(,"max_bytes":11)", text + kFffd, 11, true},
      {R"(,"max_bytes":2)", "ok", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const std::string read = bytes.substr(0, static_cast<std::size_t>(c.count));
    EXPECT_EQ(Structured(Call("vandrel_copy_from_component", Args(path, c.extra))),
              json({{"path", path}, {"content_base64", utils::Base64Encode(read)}, {"bytes", c.count},
                    {"truncated", c.truncated}}));
    EXPECT_EQ(Structured(Call("vandrel_read_file", Args(path, c.extra))),
              json({{"path", path}, {"content", c.content}, {"bytes", c.count}, {"truncated", c.truncated}}));
  }
  // The limit asked for is cut to 1048576 and the script reads one byte more, 1048577, which tells
  // a file of exactly the limit from a longer one.
  Call("vandrel_read_file", Args(path, R"(,"max_bytes":5000000)"));
  EXPECT_NE(ScriptSent().find("head -c 1048577 "), std::string::npos) << ScriptSent();

  for (const char* tool : {"vandrel_copy_from_component", "vandrel_read_file"}) {
    EXPECT_EQ(ErrorText(Call(tool, Args(dir / "missing"))), "read failed: ERROR: not a regular file or does not exist");
    EXPECT_EQ(ErrorText(Call(tool, Args("etc/x"))), "path must be absolute");
  }
}

}  // namespace
