// Projects, stages, members, keys and the signed-in user against the fake platform.

#include <gtest/gtest.h>

#include "on_fake.hpp"
#include "operations/projects.hpp"
#include "operations/stages.hpp"

namespace {

using ops_test::Of;
using ops_test::Outcome;
using ops_test::PlainRow;
using ops_test::Sent;
using namespace operations;

using ops_test::kProject;
// Serves both as the platform's answer and as the expected result, which works because its keys
// are sorted and it has no spaces.
const std::string kStage = R"({"name":"s","status":"running","type":"dev"})";
const std::string kProjects = "/v1/pipeline/projects";
using ops_test::kP;
using ops_test::kS;

// GoogleTest builds a new fixture object for each test, so replies scripted on its members start
// afresh.
class Projects : public ops_test::OnFake {};

TEST_F(Projects, PlainOperations) {
  // Calls that send one request and pass its answer on. An empty answer stands for 204 without a
  // body, for which the operation gives the status record as its result. The user "u/1" goes out
  // as u%2F1 so that its slash does not split the path, and both flags of the project list are
  // sent even when false.
  const PlainRow rows[] = {
      {"current user", [&] { return Of(GetCurrentUser(ctx, *client)); }, {"GET", "/v1/users/_", ""},
       R"({"name":"N","uid":"u1"})", R"({"name":"N","uid":"u1"})", "failed to get the authenticated user"},
      {"list projects", [&] { return Of(ListProjects(ctx, *client, {.All = true, .Archived = false})); },
       {"GET", kProjects + "?all=true&archived=false", ""}, "[" + kProject + "]", "[" + kProject + "]",
       "failed to list projects"},
      {"get project", [&] { return Of(GetProject(ctx, *client, {"p"})); }, {"GET", kP, ""}, kProject, kProject,
       "failed to get project"},
      {"delete project", [&] { return Of(DeleteProject(ctx, *client, {"p"})); }, {"DELETE", kP, ""}, kProject,
       kProject, "failed to delete project"},
      {"list members", [&] { return Of(ListProjectMembers(ctx, *client, {"p"})); }, {"GET", kP + "/members", ""},
       R"([{"roles":["admin"],"user":"u1"}])", R"([{"roles":["admin"],"user":"u1"}])",
       "failed to list project members"},
      {"remove member", [&] { return Of(RemoveProjectMember(ctx, *client, {"p", "u/1", true})); },
       {"DELETE", kP + "/members/u%2F1", ""}, "", ops_test::kStatus204, "failed to remove project member"},
      {"new ssh key", [&] { return Of(CreateProjectSshKey(ctx, *client, {"p"})); }, {"POST", kP + "/keys/ssh", ""},
       R"({"fingerprint":"f","public-key":"k"})", R"({"fingerprint":"f","public-key":"k"})",
       "failed to generate SSH key pair"},
      {"get ssh key", [&] { return Of(GetProjectSshKey(ctx, *client, {"p"})); }, {"GET", kP + "/keys/ssh", ""},
       R"({"public-key":"k"})", R"({"public-key":"k"})", "failed to get SSH key"},
      {"set pat", [&] { return Of(SetProjectPat(ctx, *client, {"p", "n", "t0ken"})); },
       {"PUT", kP + "/keys/pat", R"({"name":"n","token":"t0ken"})"}, "", ops_test::kStatus204,
       "failed to store personal access token"},
      {"list stages", [&] { return Of(ListStages(ctx, *client, {"p", true})); },
       {"GET", kP + "/stages?archived=true", ""}, "[" + kStage + "]", "[" + kStage + "]", "failed to list stages"},
      {"get stage", [&] { return Of(GetStage(ctx, *client, {"p", "s"})); }, {"GET", kS, ""}, kStage, kStage,
       "failed to get stage"},
      {"delete stage", [&] { return Of(DeleteStage(ctx, *client, {"p", "s"})); }, {"DELETE", kS, ""}, kStage, kStage,
       "failed to delete stage"},
  };
  // Runs each row twice, on its answer and then on a 500, and expects exactly one request in the
  // first run. Operations that read before they write therefore cannot be rows here and have tests
  // of their own.
  RunPlain(rows);
}

// A successful removal has no record to decode, yet the body of a refusal must still be read for
// its message.
TEST_F(Projects, RemoveMemberReadsMessagesOfAnUndecodedErrorAnswer) {
  ReplyJson("DELETE", kP + "/members/u1", R"({"messages":[{"type":"error","message":"nope"}]})", 403);
  EXPECT_EQ(Of(RemoveProjectMember(ctx, *client, {"p", "u1", false})).error, "failed to remove project member: nope");
}

TEST_F(Projects, CreateProject) {
  struct Case {
    const char* name;
    std::string project;
    // Absent and empty differ: std::nullopt leaves `display_name` out of the write, while "" sends
    // it as an empty text.
    std::optional<std::string> displayName;
    support::Answer read;           // the answer to the pre-read
    std::vector<Sent> sent;         // the write, when there is one, after the pre-read
    Outcome want;
  };
  const std::string created = R"({"name":"p","repo_url":"git@r","status":"active"})";
  // The pre-read decides: 404 means that the name is free and the write follows, 200 means that it
  // is taken, and another failure is reported as such. Taking a 500 for "free" could overwrite an
  // existing project, since creating is a PUT on the project's own path. A quote in the name is
  // escaped in the error text.
  const Case cases[] = {
      {"free, without display name", "p", std::nullopt, support::Answer{404, {}, "", {}, ""},
       {{"PUT", kP, R"({"repo_url":"git@r"})"}}, {created, ""}},
      {"free, empty display name", "p", "", support::Answer{404, {}, "", {}, ""},
       {{"PUT", kP, R"({"display_name":"","repo_url":"git@r"})"}}, {created, ""}},
      {"taken", "p", std::nullopt, support::Answer::Json(200, kProject), {}, {std::nullopt, R"(project "p" already exists)"}},
      {"taken, quoted name", "a\"b", std::nullopt, support::Answer::Json(200, kProject), {},
       {std::nullopt, R"(project "a\"b" already exists)"}},
      {"read fails", "p", std::nullopt, support::Answer::Json(500, R"({"messages":[{"type":"error","message":"down"}]})"),
       {}, {std::nullopt, "failed to check project availability: down"}},
  };
  for (const Case& c : cases) {
    // The quoted name has a path of its own, so the read is scripted and expected per case.
    std::string path = support::PlatformData::ProjectPath(c.project);
    Reply("GET", path, c.read);
    // The write is answered even in rows that must not reach it, so a stray one would show up in
    // the list of requests.
    ReplyJson("PUT", kP, created);
    std::size_t mark = Mark();
    Outcome got = Of(CreateProject(ctx, *client, {c.project, "git@r", c.displayName}));
    EXPECT_EQ(got.result, c.want.result) << c.name;
    EXPECT_EQ(got.error, c.want.error) << c.name;
    // Every row starts with the pre-read, then comes the write if there is one. The vectors are
    // compared in order, so a write ahead of its read would fail.
    std::vector<Sent> want{{"GET", path, ""}};
    want.insert(want.end(), c.sent.begin(), c.sent.end());
    EXPECT_EQ(SentFrom(mark), want) << c.name;
  }
}

TEST_F(Projects, UpdateProjectKeepsWhatIsNotGiven) {
  struct Case {
    const char* name;
    std::string current;  // the read's answer
    // The two fields mark "not given" differently: an empty repository means keep the old one,
    // whereas the display name needs std::nullopt for that, because "" is a value that clears it.
    SaveProjectOptions options;
    std::string body;     // the write; empty: none
    std::string error;
  };
  // The write replaces what it is given, so the kept fields are filled in from the read: with only
  // "New" given, the body still holds git@r. The status is not sent, even for the archived project
  // of the first row; RestoreProject is the call that writes one.
  const Case cases[] = {
      {"new display name keeps the repository", R"({"name":"p","repo_url":"git@r","status":"archived"})",
       {"p", "", "New"}, R"({"display_name":"New","repo_url":"git@r"})", ""},
      {"new repository keeps the display name",
       R"({"display_name":"Old","name":"p","repo_url":"git@r","status":"active"})", {"p", "git@n", std::nullopt},
       R"({"display_name":"Old","repo_url":"git@n"})", ""},
      {"empty display name is a value", R"({"display_name":"Old","name":"p","repo_url":"git@r","status":"active"})",
       {"p", "", ""}, R"({"display_name":"","repo_url":"git@r"})", ""},
      {"a read without a record writes nothing", "", {"p", "git@n", "New"}, "",
       "failed to get project: the answer held no project"},
  };
  for (const Case& c : cases) {
    // A 200 without a body is a read that succeeded and yet gave no record. There is then nothing
    // to keep the missing fields from, so the update must stop before the write.
    if (c.current.empty()) Reply("GET", kP, support::Answer{200, {}, "", {}, ""});
    else ReplyJson("GET", kP, c.current);
    ReplyJson("PUT", kP, kProject);
    std::size_t mark = Mark();
    Outcome got = Of(UpdateProject(ctx, *client, c.options));
    EXPECT_EQ(got.error, c.error) << c.name;
    std::vector<Sent> want{{"GET", kP, ""}};
    // An empty body means that the read is the whole exchange.
    if (!c.body.empty()) want.push_back({"PUT", kP, c.body});
    EXPECT_EQ(SentFrom(mark), want) << c.name;
  }
  // A failed read is reported under the context of the read, not of an update.
  ReplyJson("GET", kP, R"({"messages":[{"type":"error","message":"gone"}]})", 404);
  EXPECT_EQ(Of(UpdateProject(ctx, *client, {"p", "x", std::nullopt})).error, "failed to get project: gone");
}

TEST_F(Projects, RestoreProjectFromTheArchivedList) {
  // "P" stands before "p" so that a match ignoring case would pick the wrong project and write the
  // repository "x".
  data.Projects(nlohmann::json::parse(
      R"([{"name":"P","repo_url":"x","status":"archived"},{"name":"p","repo_url":"git@r","display_name":"D","status":"archived"}])"));
  ReplyJson("PUT", kP, kProject);
  std::size_t mark = Mark();
  Outcome got = Of(RestoreProject(ctx, *client, {"p"}));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.result, kProject);
  // Restoring is a read of the archived list followed by a PUT that sets the status to active. The
  // display name and repository come from the list entry, so they survive the write.
  EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"GET", kProjects + "?all=false&archived=true", ""},
                                               {"PUT", kP, R"({"display_name":"D","repo_url":"git@r","status":"active"})"}}));

  mark = Mark();
  // A name that is not in the list costs the read and nothing more.
  EXPECT_EQ(Of(RestoreProject(ctx, *client, {"q"})).error, R"(project "q" is not archived or does not exist)");
  EXPECT_EQ(SentFrom(mark).size(), 1u);

  // The context text names archived projects, unlike that of ListProjects on the same path. The
  // body has no messages, so the status line fills in.
  ReplyJson("GET", kProjects, "{}", 500);
  EXPECT_EQ(Of(RestoreProject(ctx, *client, {"p"})).error, "failed to list archived projects: 500 Internal Server Error");
}

TEST_F(Projects, AddMemberSetsRoles) {
  Reply("PUT", kP + "/members/u1", support::Answer{204, {}, "", {}, ""});
  // An owner gets "owner" in addition to "admin", not instead of it. The single reply above serves
  // both rounds.
  for (bool owner : {true, false}) {
    std::size_t mark = Mark();
    Outcome got = Of(AddProjectMember(ctx, *client, {"p", "u1", owner}));
    EXPECT_EQ(got.result, ops_test::kStatus204);
    EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"PUT", kP + "/members/u1",
                                                  owner ? R"({"roles":["admin","owner"]})" : R"({"roles":["admin"]})"}}));
  }
  ReplyJson("PUT", kP + "/members/u1", R"({"messages":[{"type":"error","message":"no such user"}]})", 400);
  EXPECT_EQ(Of(AddProjectMember(ctx, *client, {"p", "u1", false})).error, "failed to add project member: no such user");
}

TEST_F(Projects, CreateStage) {
  const std::string created = kStage;
  struct Case {
    const char* name;
    support::Answer read;
    // When set, the loop also fills the outpost option with the id "o1" and scripts this record
    // under it.
    std::optional<std::string> outpost;  // the outpost record, when one is asked for
    std::vector<Sent> after;             // requests after the stage read
    std::string error;
  };
  const std::string put = "PUT";
  // The option names an outpost by id, but the write carries the `uri` of the record that was
  // read. The status must be exactly "available": "Available" is refused. The refusal names the
  // user when the record has both stage and project; with a project alone it stays general. The
  // 502 has an HTML body with no messages to read, so its status line is reported.
  const Case cases[] = {
      {"free, no outpost", support::Answer{404, {}, "", {}, ""}, std::nullopt,
       {{"PUT", kS, R"({"display_name":"S","type":"dev"})"}}, ""},
      {"taken", support::Answer::Json(200, kStage), std::nullopt, {}, R"(stage "s" already exists or is archived)"},
      {"read fails", support::Answer{502, {}, "<html>", {}, ""}, std::nullopt, {},
       "failed to check stage availability: 502 Bad Gateway"},
      {"free outpost: its own uri", support::Answer{404, {}, "", {}, ""},
       R"({"name":"o","status":"available","uri":"https://o.example/real"})",
       {{"GET", "/v1/pipeline/outposts/o1", ""},
        {"PUT", kS, R"({"display_name":"S","outpost_uri":"https://o.example/real","type":"dev"})"}},
       ""},
      {"outpost status in another case", support::Answer{404, {}, "", {}, ""},
       R"({"name":"o","status":"Available","uri":"u"})", {{"GET", "/v1/pipeline/outposts/o1", ""}},
       "outpost is already in use"},
      {"outpost used by a stage", support::Answer{404, {}, "", {}, ""},
       R"({"name":"o","status":"busy","uri":"u","project":"shop","stage":"prod"})",
       {{"GET", "/v1/pipeline/outposts/o1", ""}}, "outpost is already in use by stage prod on project shop"},
      {"outpost with only a project", support::Answer{404, {}, "", {}, ""},
       R"({"name":"o","status":"busy","uri":"u","project":"shop"})", {{"GET", "/v1/pipeline/outposts/o1", ""}},
       "outpost is already in use"},
  };
  for (const Case& c : cases) {
    // The stage is read in every row. The outpost comes after it, so a taken stage is refused
    // without a look at the outpost.
    Reply("GET", kS, c.read);
    ReplyJson("PUT", kS, created);
    if (c.outpost) ReplyJson("GET", "/v1/pipeline/outposts/o1", *c.outpost);
    std::size_t mark = Mark();
    SaveStageOptions o{"p", "s", "dev", "S", std::nullopt};
    if (c.outpost) o.OutpostURI = "o1";
    Outcome got = Of(CreateStage(ctx, *client, o));
    EXPECT_EQ(got.error, c.error) << c.name;
    // An expected error also means no result, so the rows need no field for it.
    EXPECT_EQ(got.result, c.error.empty() ? std::optional<std::string>(created) : std::nullopt) << c.name;
    std::vector<Sent> want{{"GET", kS, ""}};
    want.insert(want.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(SentFrom(mark), want) << c.name;
  }
  // A 404 has two meanings here: for the stage it says that the name is free, for the outpost it
  // is a failure that ends the call.
  Reply("GET", kS, support::Answer{404, {}, "", {}, ""});
  ReplyJson("GET", "/v1/pipeline/outposts/o1", R"({"messages":[{"type":"error","message":"unknown outpost"}]})", 404);
  EXPECT_EQ(Of(CreateStage(ctx, *client, {"p", "s", "dev", std::nullopt, "o1"})).error,
            "failed to get outpost: unknown outpost");
}

TEST_F(Projects, UpdateStageKeepsWhatIsNotGiven) {
  // The current record has both optional fields set, so a write that dropped one would be seen.
  ReplyJson("GET", kS, R"({"name":"s","status":"running","type":"dev","display_name":"D","outpost_uri":"o://1"})");
  ReplyJson("PUT", kS, kStage);
  struct Case {
    const char* name;
    SaveStageOptions options;
    std::string body;
  };
  const Case cases[] = {
      {"nothing given", {"p", "s", "", std::nullopt, std::nullopt},
       R"({"display_name":"D","outpost_uri":"o://1","type":"dev"})"},
      {"everything given", {"p", "s", "prod", "", "o://2"}, R"({"display_name":"","outpost_uri":"o://2","type":"prod"})"},
  };
  for (const Case& c : cases) {
    std::size_t mark = Mark();
    EXPECT_EQ(Of(UpdateStage(ctx, *client, c.options)).result, kStage) << c.name;
    EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"GET", kS, ""}, {"PUT", kS, c.body}})) << c.name;
  }
  // As with projects, a good status without a record must stop the update, or the write would lose
  // the fields that were to be kept.
  Reply("GET", kS, support::Answer{200, {}, "", {}, ""});
  std::size_t mark = Mark();
  EXPECT_EQ(Of(UpdateStage(ctx, *client, {"p", "s", "prod", std::nullopt, std::nullopt})).error,
            "failed to get stage: the answer held no stage");
  // The one request is the read, so nothing was written.
  EXPECT_EQ(SentFrom(mark).size(), 1u);
}

TEST_F(Projects, RestoreStageFromTheArchivedList) {
  data.Stages("p", nlohmann::json::parse(
                       R"([{"name":"s","type":"dev","status":"archived","display_name":"D","outpost_uri":"o://1"}])"));
  ReplyJson("PUT", kS, kStage);
  std::size_t mark = Mark();
  EXPECT_EQ(Of(RestoreStage(ctx, *client, {"p", "s"})).result, kStage);
  // A restored stage is written back as "suspended", where a restored project becomes "active".
  // Its type, display name and outpost are taken from the archived entry.
  EXPECT_EQ(SentFrom(mark),
            (std::vector<Sent>{{"GET", kP + "/stages?archived=true", ""},
                               {"PUT", kS, R"({"display_name":"D","outpost_uri":"o://1","status":"suspended","type":"dev"})"}}));
  // The name is matched with its case, so "S" does not find "s".
  EXPECT_EQ(Of(RestoreStage(ctx, *client, {"p", "S"})).error, R"(stage "S" is not archived or does not exist)");
}

TEST_F(Projects, NamesAreCheckedBeforeAnyRequest) {
  struct Case {
    const char* name;
    std::function<Outcome()> run;
    std::string error;
  };
  // The names "." and ".." are refused like empty ones, because a URL path treats them as steps
  // and the request would reach another resource. RestoreProject checks its name although its
  // first request does not carry it. CreateStage refuses a bad outpost id before the stage read,
  // even though the outpost is looked up after that read.
  const Case cases[] = {
      {"create project, empty", [&] { return Of(CreateProject(ctx, *client, {"", "r", std::nullopt})); },
       "path parameter project must not be empty"},
      {"update project, dot", [&] { return Of(UpdateProject(ctx, *client, {".", "r", std::nullopt})); },
       "path parameter project must not be \".\""},
      {"restore project, empty", [&] { return Of(RestoreProject(ctx, *client, {""})); },
       "path parameter project must not be empty"},
      {"add member, empty user", [&] { return Of(AddProjectMember(ctx, *client, {"p", "", false})); },
       "path parameter user must not be empty"},
      {"create stage, empty stage", [&] { return Of(CreateStage(ctx, *client, {"p", "", "dev", std::nullopt, std::nullopt})); },
       "path parameter stage must not be empty"},
      {"create stage, dots outpost", [&] { return Of(CreateStage(ctx, *client, {"p", "s", "dev", std::nullopt, ".."})); },
       "path parameter outpost must not be \"..\""},
      {"update stage, dots", [&] { return Of(UpdateStage(ctx, *client, {"..", "s", "", std::nullopt, std::nullopt})); },
       "path parameter project must not be \"..\""},
      {"restore stage, empty", [&] { return Of(RestoreStage(ctx, *client, {"p", ""})); },
       "path parameter stage must not be empty"},
  };
  for (const Case& c : cases) {
    Outcome got = c.run();
    EXPECT_EQ(got.error, c.error) << c.name;
    EXPECT_EQ(got.result, std::nullopt) << c.name;
  }
  // No replies are scripted in this test and no row may send a request, so a check that came too
  // late would show here.
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
