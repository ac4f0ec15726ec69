// The delete commands against the fake platform: one DELETE each, the success lines with the
// archive date of a project or stage, raw output and the failures.

#include <ctime>

#include "change_fixture.hpp"

namespace {

using blackbox::ChangeCommands;
using testing::HasSubstr;

using DeleteCommands = ChangeCommands;

// Each row scripts a reply, runs one command and checks the exit status, the start of standard
// output and the request that went out. The rows share one fixture, so the platform's request log
// keeps growing through the loop.
TEST_F(DeleteCommands, OneDeleteAndTheSuccessLine) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
    support::Answer answer;
    // The start of the expected output, not necessarily all of it. The two rows with a deletion
    // date stop after "up to ", because the wording that follows depends on the day the test runs.
    std::string out;
  } cases[] = {
      {{"delete", "access-key", "k1"},
       "/users/_/access-keys/k1",
       blackbox::NoContent(),
       " SUCCESS  Access-Key 'k1' has been deleted\n"},
      {{"delete", "access-keys", "k1"},
       "/users/_/access-keys/k1",
       blackbox::NoContent(),
       " SUCCESS  Access-Key 'k1' has been deleted\n"},
      {{"delete", "config", "cfg", "-p", "p1", "-s", "st"},
       "/pipeline/projects/p1/stages/st/configs/cfg",
       support::Answer::Json(200, R"({"messages":[]})"),
       " SUCCESS  Config 'cfg (p1/st)' has been deleted\n"},
      {{"delete", "pat", "-p", "p1"},
       "/pipeline/projects/p1/keys/pat",
       blackbox::NoContent(),
       " SUCCESS  Personal access token has been deleted for project 'p1'\n"},
      {{"delete", "ssh", "-p", "p1"},
       "/pipeline/projects/p1/keys/ssh",
       blackbox::NoContent(),
       " SUCCESS  SSH key pair has been deleted for project 'p1'\n"},
      {{"delete", "project", "p2"},
       "/pipeline/projects/p2",
       support::Answer::Json(200, R"({"name":"p2","repo_url":"u","status":"deleted"})"),
       " SUCCESS  Project 'p2' has been deleted\n"},
      {{"delete", "project", "p3"},
       "/pipeline/projects/p3",
       support::Answer::Json(
           200, R"({"name":"p3","repo_url":"u","status":"archived","deletion_due":"2030-01-02T03:04:05Z"})"),
       " SUCCESS  Project 'p3' has been archived and can be restored up to "},
      {{"delete", "stage", "s1", "-p", "p1"},
       "/pipeline/projects/p1/stages/s1",
       support::Answer::Json(200,
                             R"({"name":"s1","type":"qa","status":"archived","deletion_due":"2030-01-02T03:04:05Z"})"),
       " SUCCESS  Stage 's1' in project 'p1' has been archived and can be restored up to "},
      // Without a date the line claims none.
      {{"delete", "stage", "s2", "-p", "p1"},
       "/pipeline/projects/p1/stages/s2",
       support::Answer::Json(200, R"({"name":"s2","type":"qa","status":"archived"})"),
       " SUCCESS  Stage 's2' in project 'p1' has been archived and can be restored\n"},
      {{"delete", "project", "p4"},
       "/pipeline/projects/p4",
       blackbox::NoContent(),
       " SUCCESS  Project 'p4' has been archived and can be restored\n"},
  };
  for (const Case& c : cases) {
    Reply("DELETE", c.path, c.answer);
    // Counting from here lets a row show that its own command sent exactly one request, whatever
    // the earlier rows left in the log.
    size_t before = platform.Requests().size();
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 0) << c.path << result.err;
    EXPECT_THAT(result.out, testing::StartsWith(c.out)) << c.path;
    auto calls = Calls();
    ASSERT_EQ(calls.size(), before + 1) << c.path;
    // Paths in the table are written below "/v1", which is put back here: the first row expects
    // "DELETE /v1/users/_/access-keys/k1".
    EXPECT_EQ(calls.back(), "DELETE /v1" + c.path);
  }
}

// The due time is 3 * 86400 + 3600 = 262800 seconds ahead. The moments that pass before the
// program reads its clock come out of the spare hour, so the distance stays above three days. With
// exactly three days it would already have dropped below that.
TEST_F(DeleteCommands, ArchiveDateIsRelativeToNow) {
  // Three days and an hour ahead, whatever the clock says when the test runs.
  std::time_t due = std::time(nullptr) + 3 * 86400 + 3600;
  // The format gives 20 characters, as in "2030-01-02T03:04:05Z", and a terminator, so 32 bytes
  // are enough. If the text did not fit, strftime would leave the buffer's contents unspecified.
  char text[32];
  // The "Z" in the format is literal text that claims UTC, so the time must be broken down with
  // gmtime. Local time would move the date by the machine's offset.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&due));
  Reply("DELETE", "/pipeline/projects/p2", 200,
        std::string(R"({"name":"p2","repo_url":"u","status":"archived","deletion_due":")") + text + "\"}");
  auto result = Run({"delete", "project", "p2"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, " SUCCESS  Project 'p2' has been archived and can be restored up to 3 days from now\n");
}

TEST_F(DeleteCommands, RawOutputIsTheReturnedRecord) {
  Reply("DELETE", "/pipeline/projects/p1/stages/s1", 200,
        R"({"name":"s1","type":"qa","status":"archived","deletion_due":"2030-01-02T03:04:05Z"})");
  auto result = Run({"delete", "stage", "s1", "-p", "p1", "-o", "json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The reply begins with "name" but the expected line begins with "deletion_due": raw output has
  // its keys in alphabetical order, on one line, with no SUCCESS line around it.
  EXPECT_EQ(result.out, R"({"deletion_due":"2030-01-02T03:04:05Z","name":"s1","status":"archived","type":"qa"})"
                        "\n");
}

// A message in the reply makes the exit status 1 even when the request succeeded: the second row
// is a 200 whose message prints as SUCCESS. An empty "messages" list does not count, as the config
// row of the first test ends with 0.
TEST_F(DeleteCommands, MessagesInTheAnswerEndWithStatusOne) {
  struct Case {
    support::Answer answer;
    std::string out;
  } cases[] = {
      {blackbox::ErrorEnvelope(409, "in use"), "  ERROR   Failed to delete config: in use\n"},
      {support::Answer::Json(200, R"({"messages":[{"type":"ok","message":"gone"}]})"), " SUCCESS  gone\n"},
  };
  for (const Case& c : cases) {
    Reply("DELETE", "/pipeline/projects/p1/stages/st/configs/cfg", c.answer);
    auto result = Run({"delete", "config", "cfg", "-p", "p1", "-s", "st"});
    EXPECT_EQ(result.exitCode, 1) << c.out;
    EXPECT_EQ(result.out, c.out);
  }
}

// A flag left out is reported on standard error, while a flag given an empty value is reported on
// standard output. Each row therefore fills in one of the two texts, and the loop checks the one
// that is filled.
TEST_F(DeleteCommands, ProjectFlagFaults) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    std::string out;
  } cases[] = {
      {{"delete", "pat"}, "required flag(s) \"project\" not set", ""},
      {{"delete", "ssh"}, "required flag(s) \"project\" not set", ""},
      {{"delete", "pat", "-p", ""}, "", blackbox::kMissingProjectError},
      {{"delete", "ssh", "-p", ""}, "", blackbox::kMissingProjectError},
      {{"delete", "access-key"}, "accepts 1 arg(s), received 0", ""},
  };
  for (const Case& c : cases) {
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.err << c.out;
    if (!c.err.empty()) {
      EXPECT_THAT(result.err, HasSubstr(c.err));
    }
    if (!c.out.empty()) {
      EXPECT_THAT(result.out, HasSubstr(c.out));
    }
  }
  // Checked once after the loop, so it covers all the rows: bad arguments must be refused before
  // any request goes out.
  EXPECT_TRUE(platform.Requests().empty());
}

// The "n" on standard input would turn down a confirmation question. The project is deleted all
// the same and the output is the success line alone, so scripts can run the command unattended.
TEST_F(DeleteCommands, NoPromptReadsStandardInput) {
  Reply("DELETE", "/pipeline/projects/p2", 200, R"({"name":"p2","repo_url":"u","status":"deleted"})");
  auto result = program.Run({"--access-key", "k:s", "delete", "project", "p2"}, std::string("n\n"));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, " SUCCESS  Project 'p2' has been deleted\n");
}

}  // namespace
