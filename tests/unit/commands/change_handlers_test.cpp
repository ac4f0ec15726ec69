// The handlers of the commands that change something, one verb group a test, called in-process on
// a test environment against the fake platform: the requests they send, the lines they and the
// entry point print, and the exit status.

#include <cstddef>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/add/config_ingress.hpp"
#include "commands/change.hpp"
#include "commands/create/stage.hpp"
#include "commands/delete/stage.hpp"
#include "commands/handler.hpp"
#include "commands/push/build.hpp"
#include "commands/remove/member.hpp"
#include "commands/restart/component.hpp"
#include "commands/resume/stage.hpp"
#include "commands/set/cli_config.hpp"
#include "commands/start/component.hpp"
#include "commands/stop/component.hpp"
#include "commands/suspend/stage.hpp"
#include "commands/update/stage.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "test_env.hpp"
#include "utils/check.hpp"

namespace {

using support::Answer;

// One request as the tests compare it. The target includes the query string, so start?now=true
// differs from start, and the default comparison looks at all three fields.
struct Sent {
  std::string method;
  std::string target;
  std::string body;
  bool operator==(const Sent&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages; without it
// a mismatch would show raw bytes.
void PrintTo(const Sent& sent, std::ostream* os) { *os << sent.method << " " << sent.target << " " << sent.body; }

// An answer for one method and path. The path carries no query string: an answer for the start
// path also serves the request sent with now=true.
struct Scripted {
  std::string method;
  std::string path;
  Answer answer;
};

struct ChangeCase {
  std::string what;
  std::vector<Scripted> answers;
  std::function<vandrel::Error(commands::Env&)> run;
  // Standard output whole: the handler's lines, then the entry point's report of its failure.
  std::string printed;
  // Not tied to the printed line: an existing stage prints ERROR and gives 0, a user who is no
  // member prints WARNING and gives 1.
  int status;
  // In the order of sending. An empty list demands that no request goes out.
  std::vector<Sent> sent;
};

// A body as the REST client sends it: the JSON and a line end.
std::string Written(const std::string& json) { return json + "\n"; }

// The word denied in this body is what the handlers print after their own failure text, so its
// presence shows that the platform's message was passed on.
const Answer kDenied = Answer::Json(403, R"({"messages":[{"type":"error","message":"denied"}]})");

// Each case gets a test environment of its own, so scripted answers, printed text and recorded
// requests cannot mix between cases.
void RunCases(const std::vector<ChangeCase>& cases) {
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEnv t;
    for (const Scripted& s : c.answers) t.platform.Script(s.method, s.path, s.answer);
    vandrel::Error err = c.run(t.env);
    // This prints the line for an error and turns it into the exit status, so it must come before
    // the output is compared.
    EXPECT_EQ(utils::ReportFailure(err), c.status);
    EXPECT_EQ(t.printed.Out(), c.printed);
    // Comparing the full lists catches a request too many, one missing and a wrong order.
    std::vector<Sent> sent;
    for (const support::RecordedRequest& r : t.platform.Requests()) sent.push_back({r.method, r.target, r.body});
    EXPECT_EQ(sent, c.sent);
  }
}

// The stage and component paths below start here, which makes p1 and s1 the project and stage to
// name in the options.
const std::string kStage = "/v1/pipeline/projects/p1/stages/s1";
const std::string kComponent = kStage + "/components/web";

TEST(ChangeHandlers, AddConfigIngressWritesTheEntryAndShowsWhatItNeeds) {
  const std::string ingresses = kStage + "/configs/c1/ingresses";
  auto add = [](commands::Env& env) {
    return commands::add::runAddConfigIngress(
        env, {.project = "p1", .stage = "s1", .config = "c1", .component = "web", .fqdn = "www.example.test"});
  };
  // The JSON library sorts object keys, so ingresses stands before name.
  const std::string written = Written(R"({"components":[{"ingresses":[{"fqdn":"www.example.test"}],"name":"web"}]})");
  // No answer is scripted for the GET, and the handler goes on as if there were no entries yet.
  // The options request follows only a write that succeeded, so a refused one sends no POST. Its
  // body has no line end, unlike that of the PUT.
  RunCases({
      {"added to a configuration without ingresses, then the DNS record the platform asks for",
       {{"POST", ingresses + "/options/component",
         Answer::Json(200, R"({"dns":{"type":"CNAME","name":"www.example.test","value":"edge.test"}})")},
        {"PUT", ingresses, Answer::Json(200, "{}")}},
       add,
       " SUCCESS  Config-Ingress entry for component 'web' in config 'c1 (p1/s1)' has been added\n"
       " INFO  Required DNS record: CNAME www.example.test -> edge.test\n",
       0,
       {{"GET", ingresses, ""},
        {"PUT", ingresses, written},
        {"POST", ingresses + "/options/component", R"({"component":"web","ingress":{"fqdn":"www.example.test"}})"}}},
      {"a refused write: its line, and no options request",
       {{"PUT", ingresses, kDenied}},
       add,
       "  ERROR   Failed to add config-ingress: denied\n",
       1,
       {{"GET", ingresses, ""}, {"PUT", ingresses, written}}},
      {"a name that is no name, before any request",
       {},
       [](commands::Env& env) {
         // Names become parts of the request path, where .. means one level up, so it is refused
         // while still an option.
         return commands::add::runAddConfigIngress(
             env, {.project = "p1", .stage = "..", .config = "c1", .component = "web"});
       },
       "  ERROR   Invalid value \"..\" for --stage: \".\" and \"..\" are not names\n",
       1,
       {}},
  });
}

TEST(ChangeHandlers, RemoveMemberResolvesTheUserOnTheEnvironmentsSession) {
  // The user cache lives as long as the process: each case asks for a user of its own.
  auto remove = [](const std::string& uid) {
    return
        [uid](commands::Env& env) { return commands::remove::runRemoveMember(env, {.project = "p1", .member = uid}); };
  };
  // The user, a project whose one member is `member`, and the answer to the removal of the user.
  auto platform = [](const std::string& uid, const std::string& member, const Answer& removal) {
    const std::string members = "/v1/pipeline/projects/p1/members";
    // The answer to the removal is scripted even where none may be sent; there the list of
    // expected requests is what forbids it.
    return std::vector<Scripted>{
        {"GET", "/v1/users/" + uid, Answer::Json(200, R"({"uid":")" + uid + R"(","name":"Ada"})")},
        {"GET", members, Answer::Json(200, R"([{"user":")" + member + R"(","roles":["admin"]}])")},
        {"DELETE", members + "/" + uid, removal}};
  };
  // The user's lookup, the read of the members and, when `removing`, the removal.
  auto sent = [](const std::string& uid, bool removing) {
    std::vector<Sent> out{{"GET", "/v1/users/" + uid, ""}, {"GET", "/v1/pipeline/projects/p1/members", ""}};
    // Only a member is removed: membership is read first, and for an outsider the list ends after
    // the two reads.
    if (removing) out.push_back({"DELETE", "/v1/pipeline/projects/p1/members/" + uid, ""});
    return out;
  };
  // The messages show the name Ada from the user's lookup, not the uid that was passed in. The
  // unknown user has no scripted answer, and the command stops after that one request.
  RunCases({
      {"removed", platform("u-removed", "u-removed", Answer::Json(204, "")), remove("u-removed"),
       " SUCCESS  'Ada' has been removed from project 'p1'\n", 0, sent("u-removed", true)},
      {"a refused removal", platform("u-denied", "u-denied", kDenied), remove("u-denied"),
       "  ERROR   Failed to remove member: denied\n", 1, sent("u-denied", true)},
      {"not a member: a warning, nothing written", platform("u-outside", "someone-else", kDenied), remove("u-outside"),
       " WARNING  User 'Ada' is not a member of the project 'p1'\n", 1, sent("u-outside", false)},
      {"an unknown user, before any member request",
       {},
       remove("u-unknown"),
       "  ERROR   Please provide a valid member: user not found\n",
       1,
       {{"GET", "/v1/users/u-unknown", ""}}},
      {"a project that is no name, before any request",
       {},
       [](commands::Env& env) { return commands::remove::runRemoveMember(env, {.project = "..", .member = "u1"}); },
       "  ERROR   Invalid value \"..\" for --project: \".\" and \"..\" are not names\n",
       1,
       {}},
  });
}

TEST(ChangeHandlers, CreateStageOnlyWhereNoneIs) {
  auto create = [](commands::Env& env) {
    commands::create::StageOptions options{.project = "p1", .stage = "s1", .displayName = "Stage One"};
    // The type is given through its own Set, which returns an error for a word it refuses; no
    // error means dev was taken.
    EXPECT_FALSE(options.type.Set("dev"));
    return commands::create::runCreateStage(env, options);
  };
  // The stage is read before it is written: only when the read finds none does the write follow.
  const Sent read{"GET", kStage, ""};
  const Sent put{"PUT", kStage, Written(R"({"display_name":"Stage One","type":"dev"})")};
  // In the first two cases the GET has no scripted answer, which the handler takes as no such
  // stage. With a stage found, the PUT is not sent, and the status stays 0 although an error line
  // is printed.
  RunCases({
      {"created",
       {{"PUT", kStage, Answer::Json(201, R"({"name":"s1","type":"dev","status":"active"})")}},
       create,
       " SUCCESS  Stage 's1' has been created\n",
       0,
       {read, put}},
      {"a refused write",
       {{"PUT", kStage, kDenied}},
       create,
       "  ERROR   Failed to create stage: denied\n",
       1,
       {read, put}},
      {"one that exists already is left alone",
       {{"GET", kStage, Answer::Json(200, R"({"name":"s1","type":"dev","status":"active"})")}},
       create,
       "  ERROR   Stage 's1' already exists or is archived\n",
       0,
       {read}},
      {"a name that is no name, before any request",
       {},
       [](commands::Env& env) { return commands::create::runCreateStage(env, {.project = "p1", .stage = "."}); },
       "  ERROR   Invalid value \".\" for <stage>: \".\" and \"..\" are not names\n",
       1,
       {}},
  });
}

TEST(ChangeHandlers, DeleteStageSaysWhenItGoes) {
  auto del = [](commands::Env& env) { return commands::del::runDeleteStage(env, {.project = "p1", .stage = "s1"}); };
  // One request does it: the stage is not read beforehand, and the date for the message comes from
  // the answer to the DELETE.
  const Sent sent{"DELETE", kStage, ""};
  // The two days are counted from the environment's clock to the deletion_due of 2026-01-04, so
  // the text does not depend on the day of the test run.
  RunCases({
      {"archived until its deletion, told by the environment's clock",
       {{"DELETE", kStage,
         Answer::Json(200, R"({"name":"s1","type":"dev","status":"archived","deletion_due":"2026-01-04T00:00:00Z"})")}},
       del,
       " SUCCESS  Stage 's1' in project 'p1' has been archived and can be restored up to 2 days from now\n",
       0,
       {sent}},
      {"a refused deletion",
       {{"DELETE", kStage, kDenied}},
       del,
       "  ERROR   Failed to delete stage: denied\n",
       1,
       {sent}},
      {"a name that is no name, before any request",
       {},
       [](commands::Env& env) { return commands::del::runDeleteStage(env, {.project = "p1", .stage = ".."}); },
       "  ERROR   Invalid value \"..\" for <stage>: \".\" and \"..\" are not names\n",
       1,
       {}},
  });
}

TEST(ChangeHandlers, UpdateStageChecksTheProjectOnTheEnvironmentsSession) {
  auto update = [](commands::Env& env) {
    return commands::update::runUpdateStage(env, {.project = "p1", .stage = "s1", .displayName = "Renamed"});
  };
  const Scripted project{"GET", "/v1/pipeline/projects/p1",
                         Answer::Json(200, R"({"name":"p1","repo_url":"r","status":"active"})")};
  // The stage as it is before the change. Its type qa is what the write must repeat, as the
  // options give only a new display name.
  const Scripted current{"GET", kStage,
                         Answer::Json(200, R"({"name":"s1","type":"qa","status":"active","display_name":"Old"})")};
  // The project is looked up first, so an unknown project ends the command before the stage is
  // read.
  const Sent checked{"GET", "/v1/pipeline/projects/p1", ""};
  const Sent read{"GET", kStage, ""};
  const Sent put{"PUT", kStage, Written(R"({"display_name":"Renamed","type":"qa"})")};
  // An unknown project prints an error line but gives status 0, while a refused write gives 1.
  RunCases({
      {"updated, the current type kept",
       {project, current, {"PUT", kStage, Answer::Json(200, R"({"name":"s1","type":"qa","status":"active"})")}},
       update,
       " SUCCESS  Stage 's1' has been updated\n",
       0,
       {checked, read, put}},
      {"a refused write",
       {project, current, {"PUT", kStage, kDenied}},
       update,
       "  ERROR   Failed to update stage: denied\n",
       1,
       {checked, read, put}},
      {"a project the platform does not know: its line, nothing read or written",
       {},
       update,
       "  ERROR   Project 'p1' does not exist\n",
       0,
       {checked}},
      {"a name that is no name, before any request",
       {},
       [](commands::Env& env) { return commands::update::runUpdateStage(env, {.project = "..", .stage = "s1"}); },
       "  ERROR   Invalid value \"..\" for --project: \".\" and \"..\" are not names\n",
       1,
       {}},
  });
}

TEST(ChangeHandlers, SetCliConfigWritesTheFileOrNothing) {
  const std::string loaded = R"({"active_config":"default","configs":{"default":{"default_project":"p1"}},"kept":1})";
  struct Case {
    std::string what;
    std::string before;  // the file as loaded
    // An empty config name means the active configuration. defaultProjectGiven tells a default
    // project given as empty, which clears it, from one not given at all. Names are lowercased:
    // Second is stored as second.
    commands::set::CliConfigOptions options;
    std::string printed;  // "<file>" stands for the file's path
    int status;
    // What the file holds afterwards at a JSON pointer; the whole file unchanged when empty.
    std::string pointer;
    std::string value;
  } cases[] = {
      {"a new configuration",
       loaded,
       {.config = "Second", .endpoint = "https://b.test"},
       " SUCCESS  CLI config 'second' has been created\n",
       0,
       "/configs/second",
       R"({"endpoint":"https://b.test"})"},
      {"the active one, its default project cleared",
       loaded,
       {.defaultProjectGiven = true},
       " SUCCESS  CLI config 'default' has been updated\n",
       0,
       "/configs/default/default_project",
       R"("")"},
      {"a file that could not be read is never replaced",
       "{not json",
       {.config = "second", .endpoint = "https://b.test"},
       "  ERROR   Could not write config file: refusing to overwrite the unreadable configuration file: parse <file>: "
       "syntax error while parsing object key - invalid literal; expected string literal at line 1, column 3\n",
       1,
       "",
       ""},
      {"a name with a dot",
       loaded,
       {.config = "a.b", .endpoint = "https://b.test"},
       "  ERROR   Invalid value \"a.b\" for --config: a CLI config name must not be empty or contain \".\"\n",
       1,
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    const std::string path = dir.Path() + "/config.json";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before Load reads it.
    std::ofstream(path) << c.before;
    testing_support::TestEnv t;
    (void)t.store.Load(path);  // an unreadable file is one of the cases
    // The unreadable file is refused here, at the write, not at the load whose result was dropped
    // above.
    EXPECT_EQ(utils::ReportFailure(commands::set::runSetCliConfig(t.env, c.options)), c.status);
    std::string printed = c.printed;
    // The path differs from case to case, so the six characters of the marker are swapped for the
    // real one before comparing.
    if (std::size_t at = printed.find("<file>"); at != std::string::npos) printed.replace(at, 6, path);
    EXPECT_EQ(t.printed.Out(), printed);
    std::stringstream after;
    // Reads the file byte for byte, without skipping white space, so an unchanged file can be
    // compared as text.
    after << std::ifstream(path).rdbuf();
    if (c.pointer.empty()) {
      EXPECT_EQ(after.str(), c.before);
    } else {
      nlohmann::json file = nlohmann::json::parse(after.str());
      EXPECT_EQ(file.at(nlohmann::json::json_pointer(c.pointer)), nlohmann::json::parse(c.value));
      EXPECT_EQ(file.at("kept"), 1) << "what the command does not know stays";
    }
    EXPECT_TRUE(t.platform.Requests().empty());
  }
}

TEST(ChangeHandlers, PushBuild) {
  const std::string builds = "/v1/pipeline/projects/p1/builds";
  auto push = [](commands::push::BuildOptions options) {
    // Keeps a copy of the options, since the call is made later from RunCases.
    return [options](commands::Env& env) { return commands::push::runPushBuild(env, options); };
  };
  // force_build is sent in both writes, as false when not asked for, but branch and commit only
  // when given. ABCDEF0 has an allowed length of seven and fails for its capitals; that check ends
  // with status 0, unlike the one for names.
  RunCases({
      {"a branch",
       {{"POST", builds, Answer::Json(201, R"({"name":"b1"})")}},
       push({.project = "p1", .branch = "main"}),
       " SUCCESS  Build pushed and will be processed in the background, might take a few minutes!\n",
       0,
       {{"POST", builds, Written(R"({"branch":"main","force_build":false})")}}},
      {"a refused push",
       {{"POST", builds, kDenied}},
       push({.project = "p1", .commit = "abcdef0", .force = true}),
       "  ERROR   Failed to push build: denied\n",
       1,
       {{"POST", builds, Written(R"({"commit":"abcdef0","force_build":true})")}}},
      {"a commit that is no commit, before any request",
       {},
       push({.project = "p1", .commit = "ABCDEF0"}),
       "  ERROR   --commit must be 7-40 lowercase hex chars\n",
       0,
       {}},
      {"a project that is no name, before any request",
       {},
       push({.project = "."}),
       "  ERROR   Invalid value \".\" for --project: \".\" and \"..\" are not names\n",
       1,
       {}},
  });
}

TEST(ChangeHandlers, LifecycleOfComponentsAndStages) {
  // An empty object is answer enough: the success lines are made from the options, not from the
  // answer.
  auto post = [](const std::string& path) { return Scripted{"POST", path, Answer::Json(200, "{}")}; };
  // These calls have no body; choices travel in the query string.
  RunCases({
      {"start, at once",
       {post(kComponent + "/start")},
       [](commands::Env& env) {
         return commands::start::runStartComponent(env,
                                                   {.project = "p1", .stage = "s1", .component = "web", .now = true});
       },
       " SUCCESS  Component 'web' has been started\n",
       0,
       {{"POST", kComponent + "/start?now=true", ""}}},
      {"stop",
       {post(kComponent + "/stop")},
       [](commands::Env& env) {
         // Without the kill option the request still says so outright, as kill=false.
         return commands::stop::runStopComponent(env, {.project = "p1", .stage = "s1", .component = "web"});
       },
       " SUCCESS  Component 'web' has been stopped\n",
       0,
       {{"POST", kComponent + "/stop?kill=false", ""}}},
      {"a refused restart",
       {{"POST", kComponent + "/restart", kDenied}},
       [](commands::Env& env) {
         return commands::restart::runRestartComponent(env, {.project = "p1", .stage = "s1", .component = "web"});
       },
       "  ERROR   Failed to restart component: denied\n",
       1,
       {{"POST", kComponent + "/restart", ""}}},
      {"suspend",
       {post(kStage + "/suspend")},
       [](commands::Env& env) { return commands::suspend::runSuspendStage(env, {.project = "p1", .stage = "s1"}); },
       " SUCCESS  Stage 's1' suspended successfully\n",
       0,
       {{"POST", kStage + "/suspend", ""}}},
      {"a refused resume",
       {{"POST", kStage + "/resume", kDenied}},
       [](commands::Env& env) { return commands::resume::runResumeStage(env, {.project = "p1", .stage = "s1"}); },
       "  ERROR   Failed to resume stage: denied\n",
       1,
       {{"POST", kStage + "/resume", ""}}},
      {"a component that is no name, before any request",
       {},
       [](commands::Env& env) {
         return commands::start::runStartComponent(env, {.project = "p1", .stage = "s1", .component = ".."});
       },
       "  ERROR   Invalid value \"..\" for <component>: \".\" and \"..\" are not names\n",
       1,
       {}},
  });
}

}  // namespace
