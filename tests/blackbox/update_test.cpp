// update project and update stage: the read, then the whole body written back with what was
// given changed; the "#keep" default of the display name, the type kept only when known, the
// project check of update stage, and a failed read that writes nothing.

#include "change_fixture.hpp"

namespace {

using blackbox::ChangeCommands;
using testing::HasSubstr;

using UpdateCommands = ChangeCommands;

// Both paths leave out "/v1", which Reply does not want but the entries of Calls() show, so it is
// added where calls are compared.
const std::string kProject = "/pipeline/projects/p1";
const std::string kStage = "/pipeline/projects/p1/stages/s1";

TEST_F(UpdateCommands, ProjectBodyPerFlags) {
  // `body` is the exact text of the PUT. With display name "D" stored, no flag and "#keep" both
  // send "D", while an empty value is a real change and sends "". A project without a display name
  // also sends "". Name and status are never part of the body.
  struct Case {
    nlohmann::json current;
    std::vector<std::string> flags;
    std::string body;
  } cases[] = {
      {{{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}, {"display_name", "D"}},
       {},
       R"({"display_name":"D","repo_url":"u"})"},
      {{{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}, {"display_name", "D"}},
       {"--display-name", "#keep"},
       R"({"display_name":"D","repo_url":"u"})"},
      {{{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}, {"display_name", "D"}},
       {"--display-name", ""},
       R"({"display_name":"","repo_url":"u"})"},
      {{{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}, {"display_name", "D"}},
       {"--display-name", "New", "--git-url", "v"},
       R"({"display_name":"New","repo_url":"v"})"},
      {{{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}}, {}, R"({"display_name":"","repo_url":"u"})"},
  };
  Reply("PUT", kProject, 200, R"({"name":"p1","repo_url":"u","status":"active"})");
  for (const Case& c : cases) {
    // Sets the record anew for each case, so that every read starts from the case's own `current`.
    data.Project("p1", c.current);
    std::vector<std::string> args{"update", "project", "p1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    // The platform goes on recording through all the cases, so each one compares only the calls
    // after this count: the first from 0, the second from 2, since a case makes one GET and one
    // PUT.
    size_t before = platform.Requests().size();
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.body << result.err;
    EXPECT_EQ(result.out, " SUCCESS  Project 'p1' has been updated\n");
    auto calls = Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()),
              (std::vector<std::string>{"GET /v1" + kProject, "PUT /v1" + kProject + " " + c.body}));
  }
}

// The argument is given but empty, which must count as not given: the project set by Configure is
// read and written.
TEST_F(UpdateCommands, EmptyProjectArgumentTakesTheDefault) {
  Configure("p1");
  data.Project("p1", {{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}});
  Reply("PUT", kProject, 200, R"({"name":"p1","repo_url":"u","status":"active"})");
  auto result = Run({"update", "project", ""});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // This test runs one command, so the whole list of calls can be compared. The stored project has
  // no display name, hence the empty one in the body.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GET /v1" + kProject,
                                               "PUT /v1" + kProject + R"( {"display_name":"","repo_url":"u"})"}));
}

TEST_F(UpdateCommands, StageChecksTheProjectThenReadsAndWrites) {
  data.Project("p1", {{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}});
  Reply("PUT", kStage, 200, R"({"name":"s1","type":"prod","status":"running"})");
  // A stored "prod" is sent back as it is. A stored "custom" is not a type the command knows, so
  // it goes out as "" unless --type replaces it, as "qa" does in the last case.
  struct Case {
    std::string currentType;
    std::vector<std::string> flags;
    std::string body;
  } cases[] = {
      {"prod", {"--display-name", "N"}, R"({"display_name":"N","type":"prod"})"},
      {"custom", {}, R"({"display_name":"D","type":""})"},
      {"custom", {"--type", "qa"}, R"({"display_name":"D","type":"qa"})"},
  };
  for (const Case& c : cases) {
    // The stage is given a status and an outpost_uri so that their absence from the body means
    // something.
    data.Stage(
        "p1", "s1",
        {{"name", "s1"}, {"type", c.currentType}, {"status", "running"}, {"outpost_uri", "x"}, {"display_name", "D"}});
    std::vector<std::string> args{"update", "stage", "s1", "-p", "p1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    size_t before = platform.Requests().size();
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.body << result.err;
    EXPECT_EQ(result.out, " SUCCESS  Stage 's1' has been updated\n");
    auto calls = Calls();
    // No outpost and no status in the body: the stage keeps them.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()),
              (std::vector<std::string>{"GET /v1" + kProject, "GET /v1" + kStage, "PUT /v1" + kStage + " " + c.body}));
  }
}

// No project px is set up, so the lookup finds none. That is reported as an error line but exits
// with 0, unlike a lookup that fails, which exits with 1 in the next test.
TEST_F(UpdateCommands, StageOfAMissingProjectSendsNothingMore) {
  auto result = Run({"update", "stage", "s1", "-p", "px"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "  ERROR   Project 'px' does not exist\n");
  EXPECT_EQ(Calls(), std::vector<std::string>{"GET /v1/pipeline/projects/px"});
}

TEST_F(UpdateCommands, StageOfAProjectWhoseLookupFailedEndsWithTheLookupsError) {
  // Only the status is filled in. With no message from the platform to show, the error line falls
  // back on the status code and its reason phrase.
  Reply("GET", "/pipeline/projects/px", support::Answer{500, {}, "", {}, ""});
  auto result = Run({"update", "stage", "s1", "-p", "px"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "  ERROR   Failed to get project: 500 Internal Server Error\n");
  EXPECT_EQ(Calls(), std::vector<std::string>{"GET /v1/pipeline/projects/px"});
}

TEST_F(UpdateCommands, FailedReadWritesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
    std::string out;
  } cases[] = {
      {{"update", "project", "p1"}, kProject, "  ERROR   Failed to get project: 500 Internal Server Error\n"},
      {{"update", "stage", "s1", "-p", "p1"}, kStage, "  ERROR   Failed to get stage: 500 Internal Server Error\n"},
  };
  // The order of the cases counts. The first leaves the project's GET answering 500, and the
  // second has to put the project back, or it would stop at the project check and never reach the
  // stage.
  for (const Case& c : cases) {
    // The validator's read of the project answers; the read of the record fails.
    if (c.path == kStage) data.Project("p1", {{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}});
    Reply("GET", c.path, support::Answer{500, {}, "", {}, ""});
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.out;
    EXPECT_EQ(result.out, c.out);
  }
  // Checked once over the calls of both cases: anything but a GET would mean a write after a
  // failed read.
  for (const std::string& call : Calls()) EXPECT_THAT(call, testing::StartsWith("GET "));
}

// Three runs against one stage: a write shown as YAML, a write the platform rejects, and a type
// the command itself refuses.
TEST_F(UpdateCommands, StageRawOutputAndWriteFailure) {
  data.Project("p1", {{"name", "p1"}, {"repo_url", "u"}, {"status", "active"}});
  data.Stage("p1", "s1", {{"name", "s1"}, {"type", "qa"}, {"status", "running"}});
  Reply("PUT", kStage, 200, R"({"name":"s1","type":"qa","status":"running","display_name":"New"})");
  auto raw = Run({"update", "stage", "s1", "-p", "p1", "-o", "yaml"});
  EXPECT_EQ(raw.exitCode, 0) << raw.err;
  // The YAML shows the answer to the PUT and not the record read before it: the stored stage has
  // no display name, and "New" occurs only in that answer. The success line is left out, so the
  // output holds the record alone.
  EXPECT_EQ(raw.out, "type: qa\nname: s1\nstatus: running\ndisplay_name: New\nadditionalproperties: {}\n\n");

  // Takes the place of the 200 set above, so the same command now fails at its write, after both
  // reads have succeeded.
  Reply("PUT", kStage, blackbox::ErrorEnvelope(400, "bad type"));
  auto failed = Run({"update", "stage", "s1", "-p", "p1"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "  ERROR   Failed to update stage: bad type\n");

  // "production" is not accepted as a short or long form of "prod". The refusal goes to standard
  // error, while the platform's errors above go to standard output.
  auto refused = Run({"update", "stage", "s1", "-p", "p1", "--type", "production"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, HasSubstr("must be one of 'dev', 'qa' or 'prod'"));
}

}  // namespace
