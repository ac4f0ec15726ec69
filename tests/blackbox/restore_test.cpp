// restore backup, project and stage: the backup POST; the look-up among the archived projects or
// stages by the exact name, then the PUT of only the fields a restore sends, with the new status.

#include "change_fixture.hpp"

namespace {

using blackbox::ChangeCommands;
using testing::HasSubstr;

using RestoreCommands = ChangeCommands;

TEST_F(RestoreCommands, ProjectIsWrittenBackActive) {
  // P1 stands before p1 and differs in case alone, so a look-up that ignored case would take the
  // wrong record, with repo_url "w". The key "x" is there to show that it is not sent back.
  data.Projects(nlohmann::json::parse(R"([
    {"name":"P1","repo_url":"w","status":"archived"},
    {"name":"p1","repo_url":"u","status":"archived","display_name":"D","x":1},
    {"name":"p2","repo_url":"v","status":"archived"}])"));
  Reply("PUT", "/pipeline/projects/p1", 200, R"({"name":"p1","repo_url":"u","status":"active"})");
  Reply("PUT", "/pipeline/projects/p2", 200, R"({"name":"p2","repo_url":"v","status":"active"})");
  struct Case {
    std::string project;
    std::string body;
  } cases[] = {
      {"p1", R"({"display_name":"D","repo_url":"u","status":"active"})"},
      // No display name in the archived record, none sent.
      {"p2", R"({"repo_url":"v","status":"active"})"},
  };
  for (const Case& c : cases) {
    // Serves as an offset into Calls(), so it relies on that list having one entry for each
    // recorded request.
    size_t before = platform.Requests().size();
    auto result = Run({"restore", "project", c.project});
    EXPECT_EQ(result.exitCode, 0) << c.project << result.err;
    EXPECT_EQ(result.out, " SUCCESS  Project '" + c.project + "' has been restored\n");
    auto calls = Calls();
    // Just the calls of this round: the look-up, then the PUT. The body for p1 has display_name,
    // repo_url and status; the name is in the path, and "x" is left out.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()),
              (std::vector<std::string>{"GET /v1/pipeline/projects?all=false&archived=true",
                                        "PUT /v1/pipeline/projects/" + c.project + " " + c.body}));
  }
}

TEST_F(RestoreCommands, OnlyTheExactArchivedNameIsRestored) {
  // One archived project and one archived stage, each with a lower-case name that the capitalised
  // arguments below must not match.
  data.Projects(nlohmann::json::parse(R"([{"name":"p1","repo_url":"u","status":"archived"}])"));
  data.Stages("p1", nlohmann::json::parse(R"([{"name":"dev","type":"qa","status":"archived"}])"));
  // A name that is not found counts as a message, not a failure: the exit code is 0 although the
  // text says ERROR.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"restore", "project", "P1"}, "  ERROR   Project 'P1' is not archived or does not exist\n"},
      {{"restore", "project", "p9"}, "  ERROR   Project 'p9' is not archived or does not exist\n"},
      {{"restore", "stage", "Dev", "-p", "p1"}, "  ERROR   Stage 'Dev' is not archived or does not exist\n"},
  };
  for (const Case& c : cases) {
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 0) << c.out;
    EXPECT_EQ(result.out, c.out);
  }
  // Covers the calls of all three runs: each may look up, none may write.
  for (const std::string& call : Calls()) EXPECT_THAT(call, testing::StartsWith("GET "));
}

TEST_F(RestoreCommands, StageIsWrittenBackSuspended) {
  // outpost_uri has to go back with the write, while deletion_due and "y" must not appear in it;
  // the status changes from archived to suspended, not to active as for a project.
  data.Stages("p1", nlohmann::json::parse(R"([
    {"name":"dev","type":"qa","status":"archived","outpost_uri":"o","deletion_due":"2030-01-01T00:00:00Z","y":2}])"));
  // The answer carries display_name and "z", which the archived record lacks, so that the printed
  // stage can be traced to the PUT's answer and not to the look-up.
  Reply("PUT", "/pipeline/projects/p1/stages/dev", 200,
        R"({"display_name":"D","status":"suspended","name":"dev","type":"qa","outpost_uri":"o","z":3})");
  auto result = Run({"restore", "stage", "dev", "-p", "p1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, " SUCCESS  Stage 'dev' in project 'p1' has been restored\n");
  // Compares the whole record of calls, so it has to stay before the yaml run, which adds its own.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{
                "GET /v1/pipeline/projects/p1/stages?archived=true",
                R"(PUT /v1/pipeline/projects/p1/stages/dev {"outpost_uri":"o","status":"suspended","type":"qa"})"}));

  auto yaml = Run({"restore", "stage", "dev", "-p", "p1", "-o", "yaml"});
  EXPECT_EQ(yaml.exitCode, 0) << yaml.err;
  // The fields come in a fixed order that is not alphabetical, and the unknown key "z" moves under
  // additionalproperties.
  EXPECT_EQ(yaml.out,
            "type: qa\nname: dev\noutpost_uri: o\nstatus: suspended\ndisplay_name: D\n"
            "additionalproperties:\n  z: 3\n\n");
}

TEST_F(RestoreCommands, Backup) {
  // Needs no look-up, unlike project and stage: the id from the command line goes straight into
  // the path.
  Reply("POST", "/pipeline/projects/p1/stages/dev/backups/64879d98-x/restore", 200, R"({"messages":[]})");
  auto result = Run({"restore", "backup", "64879d98-x", "-p", "p1", "-s", "dev"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, " SUCCESS  Backup '64879d98-x' on stage 'dev' (p1) has been restored\n");
  // The entry ends with the target, so the POST is sent without a body.
  EXPECT_EQ(Calls(), std::vector<std::string>{"POST /v1/pipeline/projects/p1/stages/dev/backups/64879d98-x/restore"});
}

TEST_F(RestoreCommands, FailuresAndCommandLineFaults) {
  // The look-up itself fails here, which ends with 1, whereas a look-up that finds no match ends
  // with 0.
  Reply("GET", "/pipeline/projects", blackbox::ErrorEnvelope(500, "down"));
  auto lookup = Run({"restore", "project", "p1"});
  EXPECT_EQ(lookup.exitCode, 1);
  EXPECT_EQ(lookup.out, "  ERROR   Failed to get archived project: down\n");

  data.Stages("p1", nlohmann::json::parse(R"([{"name":"dev","type":"qa","status":"archived"}])"));
  // The look-up succeeds and the write is refused, so the text changes from "Failed to get" to
  // "Failed to restore".
  Reply("PUT", "/pipeline/projects/p1/stages/dev", blackbox::ErrorEnvelope(409, "name taken"));
  auto write = Run({"restore", "stage", "dev", "-p", "p1"});
  EXPECT_EQ(write.exitCode, 1);
  EXPECT_EQ(write.out, "  ERROR   Failed to restore stage: name taken\n");

  // The runs above have left requests on record, so the faults below are measured against this
  // count and not against zero.
  size_t before = platform.Requests().size();
  // Both faults are found while the command line is parsed, so they are reported on stderr and
  // come before any look-up.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"restore", "backup", "b1", "-p", "p1"}, "required flag(s) \"stage\" not set"},
      {{"restore", "project", "a", "b"}, "accepts 1 arg(s), received 2"},
  };
  for (const Case& c : cases) {
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.err;
    EXPECT_THAT(result.err, HasSubstr(c.err));
  }
  EXPECT_EQ(platform.Requests().size(), before);
}

}  // namespace
