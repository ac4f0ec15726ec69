// Every operation of the catalogue on the wire: its method, raw target and body bytes, its answer
// decoded into its result, and an error answer decoded into the error's envelope; then the
// operations that behave unlike the rest.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/client_on_fake.hpp"
#include "support/fake_platform.hpp"
#include "vandrel/client.hpp"

namespace {

using support::Answer;
using vandrel::ApiResponse;
using vandrel::Context;
using vandrel::GenericOpenAPIError;

// What a call gave back, whatever its operation.
struct Outcome {
  // An error and a response can be set together: a 404 fills both, while a call refused before
  // sending leaves the response empty.
  vandrel::Error err;
  std::optional<vandrel::HttpResponse> response;
  std::optional<std::string> result;  // the decoded result encoded again; none without a result
};

// Runs one request and brings its typed outcome into a common shape, so that operations with
// different result types fit in one table. The requires test asks at compile time whether the
// outcome has a member called value. Operations without a result lack it, and if constexpr keeps
// the first branch from being compiled for them.
template <class Request>
Outcome Call(const Request& request) {
  auto out = request.Execute();
  if constexpr (requires { out.value; }) {
    // An absent value is encoded too and gives the text "null", so result is set for an operation
    // that has one even when the call failed. The tests rely on the difference: "null" is a result
    // that was not there, nullopt is an operation that has none.
    return {out.err, out.response, vandrel::ToJsonText(out.value).value};
  } else {
    return {out.err, out.response, std::nullopt};
  }
}

// Takes the value straight from the parse, so the text passed in has to be a valid timestamp. Its
// offset is kept, which the stage log rows depend on.
vandrel::Timestamp Time(const char* text) { return vandrel::Timestamp::Parse(text).value; }

// Starts from a default record, lets fill set what the case needs and returns it, so a request
// body can be built inside a single expression. The caller has to name R, since no parameter
// mentions it; F is deduced from the lambda.
template <class R, class F>
R Make(F fill) {
  R record;
  fill(record);
  return record;
}

// The message differs from the status text on purpose of the checks below: "not found" can come
// from the decoded body alone, "404 Not Found" from the status.
const std::string kEnvelope = R"({"messages":[{"message":"not found","type":"error"}]})";
const std::string kOk = R"({"messages":[{"message":"ok","type":"info"}]})";
// Answers like this one are compared byte for byte with the result encoded again. Their keys
// therefore stand in alphabetical order without spaces, as the encoder writes them. Swapping name
// and status would fail the comparison although the JSON means the same.
const std::string kStage = R"({"name":"s1","status":"running","type":"dev"})";
const std::string kBackup = R"({"display_name":"B","name":"b1"})";
const std::string kRelease = R"({"build":{"name":"b1"},"name":"r1"})";
const std::string kLogs = R"({"entries":[{"log":"hello","timestamp":"2026-01-02T03:04:05Z"}],"total":1})";
const std::string kComponent = R"({"name":"c1","status":"running"})";
const std::string kProject = R"({"name":"p","repo_url":"r","status":"active"})";
const std::string kSshKey = R"({"fingerprint":"f","public-key":"k"})";
const std::string kWebhook = R"({"endpoint":"e","secret":"s"})";
const std::string kNotifications =
    R"({"entries":[{"code":"c","message":"m","timestamp":"2026-01-02T03:04:05Z","type":"info"}],"total":1})";
const std::string kBuild = R"({"name":"b1","status":"succeeded"})";
const std::string kNotJson = "not json: an operation without a result never reads it";

// Adds short names for the two services of the base fixture's client. The tests also use ctx, cfg
// and fake from the base: they script fake before a call that needs an answer, and change cfg to
// alter how the client behaves.
class Catalogue : public support::ClientOnFake {
 protected:
  const vandrel::DefaultAPIService& users() const { return client->DefaultAPI; }
  const vandrel::PipelineAPIService& pipe() const { return client->PipelineAPI; }
};

// One operation with fixed inputs and what it must put on the wire. The target includes escapes
// and query, and the body holds the exact bytes, with "" for a request that sends none.
struct Row {
  const char* name;
  // The call is kept as a function because a row is run twice, against a 200 and then a 404, and
  // each run has to build and send a request of its own.
  std::function<Outcome()> call;
  std::string method, target, body;
  std::string answer;  // the answer below 300; an operation with a result encodes it back unchanged
  bool plain = false;  // sets no Accept of its own and never decodes an error answer
};

// A row goes through two passes: a 200 checks the request and the decoded result, then a 404 on
// the same path checks the error. Rows may share a method and path, as projects and archived
// projects do, because each row scripts its own answer before calling and so replaces the 404 left
// by the row before.
TEST_F(Catalogue, EveryOperationOnTheWire) {
  const std::string stages = "/v1/pipeline/projects/p/stages";
  const std::string stage = stages + "/s";
  // The component in the calls is named "a b/c". It goes out as a%20b%2Fc: the space becomes %20
  // and not a plus sign, and the slash is escaped so that the name stays one path segment.
  // Unescaped, it would address a different path.
  const std::string component = stage + "/components/a%20b%2Fc";
  const std::string config = stage + "/configs/c%2F1";
  const std::string project = "/v1/pipeline/projects/p";
  const std::string build = project + "/builds/b%2F1";
  // Escaping depends on the part of the target. In a path segment a colon stays as it is, as the
  // outpost row shows, while in a query value it is escaped, so since turns 03:04 into 03%3A04.
  // The lambdas capture by reference, so the rows must not outlive this test body.
  const Row rows[] = {
      // Users and access keys.
      {"access keys", [&] { return Call(users().UsersAccessKeysGet(ctx)); }, "GET", "/v1/users/_/access-keys", "",
       R"([{"active":true,"created":"2026-01-02T03:04:05Z","key":"k1","secret":"s"}])"},
      {"access key delete", [&] { return Call(users().UsersAccessKeysKeyDelete(ctx, "k1")); }, "DELETE",
       "/v1/users/_/access-keys/k1", "", kNotJson},
      {"access key", [&] { return Call(users().UsersAccessKeysKeyGet(ctx, "k/1")); }, "GET",
       "/v1/users/_/access-keys/k%2F1", "",
       R"({"active":false,"created":"2026-01-02T03:04:05Z","key":"k1","secret":"s"})"},
      {"access key put",
       [&] {
         // The setters run in a different order from the expected body, which lists active,
         // created, key and secret: the encoder decides the order of keys. The body also ends in a
         // newline, as do the other JSON bodies sent in this table, while the scripted answers do
         // not.
         return Call(users().UsersAccessKeysKeyPut(ctx, "k1").AccessKey(Make<vandrel::AccessKey>([](auto& k) {
           k.SetKey("k1");
           k.SetSecret("s");
           k.SetActive(true);
           k.SetCreated(Time("2026-01-02T03:04:05Z"));
         })));
       },
       "PUT", "/v1/users/_/access-keys/k1",
       R"({"active":true,"created":"2026-01-02T03:04:05Z","key":"k1","secret":"s"})"
       "\n",
       kNotJson},
      {"access key post", [&] { return Call(users().UsersAccessKeysPost(ctx)); }, "POST", "/v1/users/_/access-keys", "",
       R"({"active":true,"created":"2026-01-02T03:04:05Z","key":"k1","secret":"s"})"},
      {"signed-in user", [&] { return Call(users().UsersGet(ctx)); }, "GET", "/v1/users/_", "",
       R"({"name":"N","uid":"u1"})"},
      {"user", [&] { return Call(users().UsersUserGet(ctx, "a/b")); }, "GET", "/v1/users/a%2Fb", "",
       R"({"name":"N","uid":"u1"})"},

      // Projects, outposts, keys, members, notifications and webhooks.
      {"outpost", [&] { return Call(pipe().PipelineOutpostsOutpostGet(ctx, "https://o.example/x")); }, "GET",
       "/v1/pipeline/outposts/https:%2F%2Fo.example%2Fx", "", R"({"name":"o1","status":"available","uri":"u"})"},
      {"projects", [&] { return Call(pipe().PipelineProjectsGet(ctx)); }, "GET",
       "/v1/pipeline/projects?all=false&archived=false", "", "[" + kProject + "]"},
      {"archived projects", [&] { return Call(pipe().PipelineProjectsGet(ctx).Archived(true)); }, "GET",
       "/v1/pipeline/projects?all=false&archived=true", "", "[]"},
      {"projects of every organization", [&] { return Call(pipe().PipelineProjectsGet(ctx).All(true)); }, "GET",
       "/v1/pipeline/projects?all=true&archived=false", "", "[]"},
      {"project delete", [&] { return Call(pipe().PipelineProjectsProjectDelete(ctx, "p")); }, "DELETE", project, "",
       R"({"name":"p","repo_url":"r","status":"deleted"})"},
      {"project", [&] { return Call(pipe().PipelineProjectsProjectGet(ctx, "p")); }, "GET", project, "", kProject},
      {"token delete", [&] { return Call(pipe().PipelineProjectsProjectKeysPatDelete(ctx, "p")); }, "DELETE",
       project + "/keys/pat", "", kNotJson},
      {"token", [&] { return Call(pipe().PipelineProjectsProjectKeysPatGet(ctx, "p")); }, "GET", project + "/keys/pat",
       "", R"({"name":"pat"})"},
      {"token put",
       [&] {
         return Call(pipe().PipelineProjectsProjectKeysPatPut(ctx, "p").ProjectPatRequest(
             Make<vandrel::ProjectPatRequest>([](auto& r) {
               r.SetName("pat");
               r.SetToken("t");
             })));
       },
       "PUT", project + "/keys/pat", "{\"name\":\"pat\",\"token\":\"t\"}\n", kNotJson},
      {"ssh key delete", [&] { return Call(pipe().PipelineProjectsProjectKeysSshDelete(ctx, "p")); }, "DELETE",
       project + "/keys/ssh", "", kNotJson},
      {"ssh key", [&] { return Call(pipe().PipelineProjectsProjectKeysSshGet(ctx, "p")); }, "GET",
       project + "/keys/ssh", "", kSshKey},
      {"ssh key post", [&] { return Call(pipe().PipelineProjectsProjectKeysSshPost(ctx, "p")); }, "POST",
       project + "/keys/ssh", "", kSshKey},
      {"members", [&] { return Call(pipe().PipelineProjectsProjectMembersGet(ctx, "p")); }, "GET", project + "/members",
       "", R"([{"roles":["admin"],"user":"u1"}])"},
      {"member delete", [&] { return Call(pipe().PipelineProjectsProjectMembersUserDelete(ctx, "p", "u/1")); },
       "DELETE", project + "/members/u%2F1", "", kNotJson, true},
      {"member put",
       [&] {
         // This write on a member sends an Accept header like the other operations. The member
         // delete above is the one row marked plain.
         return Call(pipe()
                         .PipelineProjectsProjectMembersUserPut(ctx, "p", "u1")
                         .RolesRequest(Make<vandrel::RolesRequest>([](auto& r) { r.SetRoles({"dev"}); })));
       },
       "PUT", project + "/members/u1", "{\"roles\":[\"dev\"]}\n", kNotJson},
      {"notifications", [&] { return Call(pipe().PipelineProjectsProjectNotificationsGet(ctx, "p")); }, "GET",
       project + "/notifications?from=0&size=50", "", kNotifications},
      {"notifications, size 0", [&] { return Call(pipe().PipelineProjectsProjectNotificationsGet(ctx, "p").Size(0)); },
       "GET", project + "/notifications?from=0&size=0", "", kNotifications},
      {"notifications since",
       [&] {
         // The call does not set from and size, yet they are sent with their defaults of 0 and 50,
         // while since appears because it was given. Parameters stand in alphabetical order, so
         // since falls between the two. The size 0 row above shows that an explicit zero replaces
         // the default and is not taken as unset.
         return Call(pipe().PipelineProjectsProjectNotificationsGet(ctx, "p").Since(Time("2026-01-02T03:04:05Z")));
       },
       "GET", project + "/notifications?from=0&since=2026-01-02T03%3A04%3A05Z&size=50", "", kNotifications},
      {"project put",
       [&] {
         // Properties that were not set are left out of the body instead of being sent as null, so
         // repo_url stands alone.
         return Call(pipe().PipelineProjectsProjectPut(ctx, "p").ProjectNew(
             Make<vandrel::ProjectNew>([](auto& r) { r.SetRepoUrl("r"); })));
       },
       "PUT", project, "{\"repo_url\":\"r\"}\n", kProject},
      {"webhook delete", [&] { return Call(pipe().PipelineProjectsProjectWebhooksBuildDelete(ctx, "p")); }, "DELETE",
       project + "/webhooks/build", "", kNotJson},
      {"webhook", [&] { return Call(pipe().PipelineProjectsProjectWebhooksBuildGet(ctx, "p")); }, "GET",
       project + "/webhooks/build", "", kWebhook},
      {"webhook post", [&] { return Call(pipe().PipelineProjectsProjectWebhooksBuildPost(ctx, "p")); }, "POST",
       project + "/webhooks/build", "", kWebhook},

      // Builds and manifest validation.
      {"commits", [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildCommitsGet(ctx, "p", "b/1")); }, "GET",
       build + "/commits", "", R"([{"author":"a","commit":"c1"}])"},
      {"build component",
       [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildComponentsComponentGet(ctx, "p", "b/1", "w/1")); },
       "GET", build + "/components/w%2F1", "", R"({"name":"web","ports":[8080]})"},
      {"build component vulnerabilities",
       [&] {
         return Call(
             pipe().PipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGet(ctx, "p", "b/1", "web"));
       },
       "GET", build + "/components/web/vulnerabilities", "", R"({"scan_provider":"x"})"},
      {"build components",
       [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildComponentsGet(ctx, "p", "b/1")); }, "GET",
       build + "/components", "", R"([{"name":"web"}])"},
      {"build", [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildGet(ctx, "p", "b/1")); }, "GET", build, "",
       kBuild},
      {"build logs", [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildLogsGet(ctx, "p", "b/1")); }, "GET",
       build + "/logs?from=0&size=50", "", kLogs},
      {"build logs searched",
       [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildLogsGet(ctx, "p", "b/1").Query("x").Size(7)); },
       "GET", build + "/logs?from=0&query=x&size=7", "", kLogs},
      {"build logs, empty search",
       [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildLogsGet(ctx, "p", "b/1").Query("")); }, "GET",
       build + "/logs?from=0&query=&size=50", "", kLogs},
      {"manifest", [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildManifestGet(ctx, "p", "b/1")); }, "GET",
       build + "/manifest", "", R"({"components":[{"name":"web"}],"version":"1"})"},
      {"vulnerability summary",
       [&] { return Call(pipe().PipelineProjectsProjectBuildsBuildVulnerabilitiesGet(ctx, "p", "b/1")); }, "GET",
       build + "/vulnerabilities", "", R"({"scanned_ts":"2026-01-02T03:04:05Z"})"},
      {"builds", [&] { return Call(pipe().PipelineProjectsProjectBuildsGet(ctx, "p")); }, "GET", project + "/builds",
       "", "[" + kBuild + "]"},
      {"build push without a body", [&] { return Call(pipe().PipelineProjectsProjectBuildsPost(ctx, "p")); }, "POST",
       project + "/builds", "null\n", kNotJson},
      {"build push",
       [&] { return Call(pipe().PipelineProjectsProjectBuildsPost(ctx, "p").BuildPush(vandrel::NewBuildPush())); },
       "POST", project + "/builds", "{\"force_build\":false}\n", kNotJson},
      {"manifest validation",
       [&] {
         return Call(pipe().PipelineValidatorsManifestPost(ctx).ManifestValidationRequest(
             Make<vandrel::ManifestValidationRequest>([](auto& r) { r.SetManifestBase64("eA=="); })));
       },
       "POST", "/v1/pipeline/validators/manifest", "{\"manifest_base64\":\"eA==\"}\n", kOk},

      // Stages, backups and releases.
      {"stages", [&] { return Call(pipe().PipelineProjectsProjectStagesGet(ctx, "p")); }, "GET",
       stages + "?archived=false", "", "[" + kStage + "]"},
      {"archived stages", [&] { return Call(pipe().PipelineProjectsProjectStagesGet(ctx, "a b/c").Archived(true)); },
       "GET", "/v1/pipeline/projects/a%20b%2Fc/stages?archived=true", "", "[]"},
      {"backup", [&] { return Call(pipe().PipelineProjectsProjectStagesStageBackupsBackupGet(ctx, "p", "s", "b1")); },
       "GET", stage + "/backups/b1", "", kBackup},
      {"backup restore",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageBackupsBackupRestorePost(ctx, "p", "s", "b1")); },
       "POST", stage + "/backups/b1/restore", "", kOk},
      {"backups", [&] { return Call(pipe().PipelineProjectsProjectStagesStageBackupsGet(ctx, "p", "s")); }, "GET",
       stage + "/backups", "", "[" + kBackup + "]"},
      {"backup create",
       [&] {
         // The result of creating a backup is the message envelope and not a backup record, unlike
         // the two reads above.
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageBackupsPost(ctx, "p", "s")
                         .CreateBackupRequest(
                             Make<vandrel::CreateBackupRequest>([](auto& r) { r.SetDisplayName("nightly"); })));
       },
       "POST", stage + "/backups", "{\"display_name\":\"nightly\"}\n", kOk},
      {"current release",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageCurrentReleaseGet(ctx, "p", "s")); }, "GET",
       stage + "/current-release", "", kRelease},
      {"stage delete", [&] { return Call(pipe().PipelineProjectsProjectStagesStageDelete(ctx, "p", "s")); }, "DELETE",
       stage, "", R"({"deletion_due":"2026-01-09T00:00:00Z","name":"s1","status":"archived","type":"dev"})"},
      {"stage", [&] { return Call(pipe().PipelineProjectsProjectStagesStageGet(ctx, "p", "a b/c")); }, "GET",
       stages + "/a%20b%2Fc", "", kStage},
      {"stage logs", [&] { return Call(pipe().PipelineProjectsProjectStagesStageLogsGet(ctx, "p", "s")); }, "GET",
       stage + "/logs?from=0&size=50", "", kLogs},
      {"stage logs, every input set to its zero",
       [&] {
         // An input that was set is sent even when it holds an empty or zero value. The empty
         // search gives "query=" and the zero time is written out in full, whereas the plain stage
         // logs row, which sets neither, has just from and size. Testing for emptiness in place of
         // being set would drop both.
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageLogsGet(ctx, "p", "s")
                         .Query("")
                         .Since(Time("0001-01-01T00:00:00Z"))
                         .From(0)
                         .Size(0));
       },
       "GET", stage + "/logs?from=0&query=&since=0001-01-01T00%3A00%3A00Z&size=0", "", kLogs},
      {"stage logs since a fraction, in its own offset",
       [&] {
         // The time keeps its own offset instead of being turned into UTC, and its fraction loses
         // the trailing zeros: 05.500+02:00 becomes 05.5%2B02%3A00. The plus sign has to be
         // escaped because a bare plus in a query is commonly read as a space.
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageLogsGet(ctx, "p", "s")
                         .Since(Time("2026-01-02T03:04:05.500+02:00"))
                         .From(100)
                         .Size(100));
       },
       "GET", stage + "/logs?from=100&since=2026-01-02T03%3A04%3A05.5%2B02%3A00&size=100", "", kLogs},
      {"stage put",
       [&] {
         return Call(
             pipe().PipelineProjectsProjectStagesStagePut(ctx, "p", "s").StageNew(Make<vandrel::StageNew>([](auto& s) {
               s.SetType("dev");
             })));
       },
       "PUT", stage, "{\"type\":\"dev\"}\n", kStage},
      {"releases", [&] { return Call(pipe().PipelineProjectsProjectStagesStageReleasesGet(ctx, "p", "s")); }, "GET",
       stage + "/releases", "", "[" + kRelease + "]"},
      {"release push",
       [&] {
         // The call never sets dry-run, yet it is sent as false. It travels in the query, so the
         // body holds build alone.
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageReleasesPost(ctx, "p", "s")
                         .ReleasePush(Make<vandrel::ReleasePush>([](auto& r) { r.SetBuild("b1"); })));
       },
       "POST", stage + "/releases?dry-run=false", "{\"build\":\"b1\"}\n", kRelease},
      {"release",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageReleasesReleaseGet(ctx, "p", "s", "r1")); }, "GET",
       stage + "/releases/r1", "", kRelease},
      {"resume", [&] { return Call(pipe().PipelineProjectsProjectStagesStageResumePost(ctx, "p", "s")); }, "POST",
       stage + "/resume", "", kOk},
      {"suspend", [&] { return Call(pipe().PipelineProjectsProjectStagesStageSuspendPost(ctx, "p", "s")); }, "POST",
       stage + "/suspend", "", kOk},

      // Components.
      {"exec",
       [&] {
         // The command goes out as a list of separate arguments: "ls" and "-l" stay two strings
         // and are not joined into one line.
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageComponentsComponentExecPost(ctx, "p", "s", "a b/c")
                         .ExecRequest(Make<vandrel::ExecRequest>([](auto& r) {
                           r.SetCommand({"ls", "-l"});
                         })));
       },
       "POST", component + "/exec", "{\"command\":[\"ls\",\"-l\"]}\n", R"({"tty":true,"ws_uri":"/ws/1"})"},
      {"component",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentGet(ctx, "p", "s", "a b/c")); },
       "GET", component, "", kComponent},
      {"component logs",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageComponentsComponentLogsGet(ctx, "p", "s", "a b/c")
                         .Query("x")
                         .Size(7));
       },
       "GET", component + "/logs?from=0&query=x&size=7", "", kLogs},
      {"port forward without a body",
       [&] {
         // The body is optional for this operation. Left out, it is sent as JSON null with a
         // Content-Type, unlike operations that take no body at all and send zero bytes. The next
         // two rows set this apart from an empty request, sent as {}, and from one that names a
         // port.
         return Call(
             pipe().PipelineProjectsProjectStagesStageComponentsComponentPortForwardPost(ctx, "p", "s", "a b/c"));
       },
       "POST", component + "/port-forward", "null\n", R"({"port":8080,"ws_uri":"/ws/2"})"},
      {"port forward to the one port",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageComponentsComponentPortForwardPost(ctx, "p", "s", "a b/c")
                         .PortForwardRequest({}));
       },
       "POST", component + "/port-forward", "{}\n", R"({"port":8080,"ws_uri":"/ws/2"})"},
      {"port forward to a port",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageComponentsComponentPortForwardPost(ctx, "p", "s", "a b/c")
                         .PortForwardRequest(Make<vandrel::PortForwardRequest>([](auto& r) { r.SetPort(8080); })));
       },
       "POST", component + "/port-forward", "{\"port\":8080}\n", R"({"port":8080,"ws_uri":"/ws/2"})"},
      {"restart",
       [&] {
         // An operation that takes no body sends zero bytes and, with no default header
         // configured, no Content-Type either.
         return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentRestartPost(ctx, "p", "s", "a b/c"));
       },
       "POST", component + "/restart", "", kOk},
      {"start",
       [&] {
         return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentStartPost(ctx, "p", "s", "a b/c"));
       },
       "POST", component + "/start?now=false", "", kOk},
      {"start now",
       [&] {
         // The row before shows now=false being sent when the caller sets nothing, so this call
         // changes the parameter's value and not its presence.
         return Call(
             pipe().PipelineProjectsProjectStagesStageComponentsComponentStartPost(ctx, "p", "s", "a b/c").Now(true));
       },
       "POST", component + "/start?now=true", "", kOk},
      {"component status",
       [&] {
         return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentStatusGet(ctx, "p", "s", "a b/c"));
       },
       "GET", component + "/status", "", R"({"instances":[{"status":"running"}],"name":"c1","status":"running"})"},
      {"stop",
       [&] {
         return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentStopPost(ctx, "p", "s", "a b/c"));
       },
       "POST", component + "/stop?kill=false", "", kOk},
      {"kill",
       [&] {
         // Stopping and killing are one operation on one path, and the kill parameter alone tells
         // them apart.
         return Call(
             pipe().PipelineProjectsProjectStagesStageComponentsComponentStopPost(ctx, "p", "s", "a b/c").Kill(true));
       },
       "POST", component + "/stop?kill=true", "", kOk},
      {"components", [&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "s")); }, "GET",
       stage + "/components", "", "[" + kComponent + "]"},

      // Stage configurations and continuous delivery.
      {"config data",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigDataGet(ctx, "p", "s", "c/1")); }, "GET",
       config + "/data?values=false", "", R"([{"key":"A"}])"},
      {"config data with values",
       [&] {
         // The row above has an entry without a value and this one has an entry with it. Both must
         // encode back unchanged, so an absent value has to stay absent and must not turn into
         // null or an empty string.
         return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigDataGet(ctx, "p", "s", "c/1").Values(true));
       },
       "GET", config + "/data?values=true", "", R"([{"key":"A","value":"1"}])"},
      {"config data patch, nothing",
       [&] {
         // The braces make an empty list, which counts as a body and is sent as []. Not calling
         // ConfigurationData at all is a different case: the call is then refused before anything
         // is sent. The same holds for the identities and auto-releases puts below.
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageConfigsConfigDataPatch(ctx, "p", "s", "c/1")
                         .ConfigurationData({}));
       },
       "PATCH", config + "/data", "[]\n", kNotJson},
      {"config data patch, a removal",
       [&] {
         // The value is left unset and so is absent from the entry. That absence is what sets this
         // change apart from the put below, whose entry carries "value":"1".
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageConfigsConfigDataPatch(ctx, "p", "s", "c/1")
                         .ConfigurationData({Make<vandrel::ConfigurationData>([](auto& d) { d.SetKey("A"); })}));
       },
       "PATCH", config + "/data", "[{\"key\":\"A\"}]\n", kNotJson},
      {"config data put",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageConfigsConfigDataPut(ctx, "p", "s", "c/1")
                         .ConfigurationData({Make<vandrel::ConfigurationData>([](auto& d) {
                           d.SetKey("A");
                           d.SetValue("1");
                         })}));
       },
       "PUT", config + "/data", "[{\"key\":\"A\",\"value\":\"1\"}]\n", kNotJson},
      {"config delete",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigDelete(ctx, "p", "s", "c/1")); },
       "DELETE", config, "", kOk},
      {"identities",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet(ctx, "p", "s", "c/1")); },
       "GET", config + "/identities", "", R"([{"aws":{"role-arn":"arn"},"identity":"i1"}])"},
      {"identities put, none left",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut(ctx, "p", "s", "c/1")
                         .WorkloadIdentityConfiguration({}));
       },
       "PUT", config + "/identities", "[]\n", kNotJson},
      {"identities put",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut(ctx, "p", "s", "c/1")
                         .WorkloadIdentityConfiguration(
                             {Make<vandrel::WorkloadIdentityConfiguration>([](auto& w) { w.SetIdentity("i1"); })}));
       },
       "PUT", config + "/identities", "[{\"identity\":\"i1\"}]\n", kNotJson},
      {"ingresses",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigIngressesGet(ctx, "p", "s", "c/1")); },
       "GET", config + "/ingresses", "", R"({"components":[{"name":"web"}]})"},
      {"ingresses put",
       [&] {
         // An ingress configuration is a single record and not a list, so the same empty braces in
         // the code are sent here as {} where the list operations send [].
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageConfigsConfigIngressesPut(ctx, "p", "s", "c/1")
                         .IngressConfiguration({}));
       },
       "PUT", config + "/ingresses", "{}\n", kNotJson},
      {"scaling",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigScalingGet(ctx, "p", "s", "c/1")); },
       "GET", config + "/scaling", "", R"([{"component":"web"}])"},
      {"configs", [&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsGet(ctx, "p", "s")); }, "GET",
       stage + "/configs", "", R"([{"name":"cfg","status":"active"}])"},
      {"auto-releases",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageContinuousDeliveryGet(ctx, "p", "s")); }, "GET",
       stage + "/continuous-delivery", "", R"([{"active":true,"branch":"main","config":"cfg"}])"},
      {"auto-releases put, none left",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageContinuousDeliveryPut(ctx, "p", "s")
                         .ContinuousDeliveryConfiguration({}));
       },
       "PUT", stage + "/continuous-delivery", "[]\n", kOk},
      {"auto-releases put",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageContinuousDeliveryPut(ctx, "p", "s")
                         .ContinuousDeliveryConfiguration({Make<vandrel::ContinuousDeliveryConfiguration>([](auto& c) {
                           // The branch is set first but active is written first, again in
                           // alphabetical order. The false appears in the body because it was set;
                           // it is not dropped for being the type's zero value.
                           c.SetBranch("main");
                           c.SetActive(false);
                         })}));
       },
       "PUT", stage + "/continuous-delivery", "[{\"active\":false,\"branch\":\"main\"}]\n", kOk},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The fake is scripted by path, without the query. A target ending in "/start?now=false" is
    // cut to "/start". When there is no question mark, find gives npos and substr takes the whole
    // target.
    const std::string path = row.target.substr(0, row.target.find('?'));
    fake.Script(row.method, path, Answer::Json(200, row.answer));
    Outcome ok = row.call();
    EXPECT_FALSE(ok.err) << ok.err.Message();
    // The response is dereferenced next, so an empty one has to stop here. A failed ASSERT ends
    // the whole test, so the rows after it do not run, and the trace tells which row it was.
    ASSERT_TRUE(ok.response);
    EXPECT_EQ(ok.response->statusCode, 200);
    // Operations without a result skip this comparison. They are answered with text that is not
    // JSON, so for them the error check above is what shows that the answer was left undecoded.
    if (ok.result) {
      EXPECT_EQ(*ok.result, row.answer);
    }
    // The last request is taken now because the second pass below records another one.
    support::RecordedRequest sent = fake.Last();
    EXPECT_EQ(sent.method, row.method);
    EXPECT_EQ(sent.target, row.target);
    EXPECT_EQ(sent.body, row.body);
    // Comparing the whole list of values also catches a header that was sent twice.
    EXPECT_EQ(sent.HeaderValues("Accept"),
              row.plain ? std::vector<std::string>{} : std::vector<std::string>{"application/json"});
    // The expected type follows from the expected body. "null\n" is a body and needs the header,
    // while a request with zero bytes must come without it.
    EXPECT_EQ(sent.HeaderValues("Content-Type"),
              row.body.empty() ? std::vector<std::string>{} : std::vector<std::string>{"application/json"});

    // Replaces the success answer on the same path, so the second run of the same call meets the
    // error.
    fake.Script(row.method, path, Answer::Json(404, kEnvelope));
    Outcome failed = row.call();
    ASSERT_TRUE(failed.response);
    EXPECT_EQ(failed.response->statusCode, 404);
    EXPECT_EQ(failed.response->body, kEnvelope);
    // After an error the value must be absent, which Call turned into "null". A result filled from
    // the error's body would show up here.
    if (failed.result) {
      EXPECT_EQ(*failed.result, "null");
    }
    // As gives null when the error is of another kind, so the pointer is checked before it is
    // used.
    const auto* e = failed.err.As<GenericOpenAPIError>();
    ASSERT_NE(e, nullptr) << failed.err.Message();
    // The error's text is built from the status. What the platform wrote is available from the raw
    // body and, where it was decoded, from the model.
    EXPECT_EQ(e->Error(), "404 Not Found");
    EXPECT_EQ(e->Body(), kEnvelope);
    // The pointer form of any_cast returns null instead of throwing when the model is empty or
    // holds another type. One lookup therefore serves both branches: null for the plain row, a
    // decoded envelope for the rest.
    const auto* envelope = std::any_cast<ApiResponse>(&e->Model());
    if (row.plain) {
      EXPECT_EQ(envelope, nullptr);
    } else {
      ASSERT_NE(envelope, nullptr);
      ASSERT_EQ(envelope->GetMessages().size(), 1u);
      EXPECT_EQ(envelope->GetMessages()[0].GetMessage(), "not found");
    }
  }
}

// Each call leaves out the body that its operation requires. Optional bodies behave differently:
// in the table above, a build push without one goes out as null. No answer is scripted here
// because the calls must not reach the fake.
TEST_F(Catalogue, MissingRequiredBodyFailsPlainlyAndSendsNothing) {
  struct Case {
    std::function<Outcome()> call;
    std::string message;
  } cases[] = {
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageBackupsPost(ctx, "p", "s")); },
       "createBackupRequest is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStagePut(ctx, "p", "s")); },
       "stageNew is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageReleasesPost(ctx, "p", "s")); },
       "releasePush is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentExecPost(ctx, "p", "s", "c")); },
       "execRequest is required and must be specified"},
      {[&] { return Call(pipe().PipelineValidatorsManifestPost(ctx)); },
       "manifestValidationRequest is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectPut(ctx, "p")); },
       "projectNew is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectKeysPatPut(ctx, "p")); },
       "projectPatRequest is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectMembersUserPut(ctx, "p", "u")); },
       "rolesRequest is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigDataPatch(ctx, "p", "s", "c")); },
       "configurationData is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigDataPut(ctx, "p", "s", "c")); },
       "configurationData is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut(ctx, "p", "s", "c")); },
       "workloadIdentityConfiguration is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigIngressesPut(ctx, "p", "s", "c")); },
       "ingressConfiguration is required and must be specified"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageContinuousDeliveryPut(ctx, "p", "s")); },
       "continuousDeliveryConfiguration is required and must be specified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Outcome out = c.call();
    EXPECT_EQ(out.err.Message(), c.message);
    // The refusal is not a GenericOpenAPIError and comes without a response, so a caller that
    // wants a body or a model from the error must be ready to find neither.
    EXPECT_EQ(out.err.As<GenericOpenAPIError>(), nullptr);
    EXPECT_FALSE(out.response);
    if (out.result) {
      EXPECT_EQ(*out.result, "null");
    }
  }
  // This stands before the configuration is changed below, so it covers the thirteen calls of the
  // loop.
  EXPECT_TRUE(fake.Requests().empty());

  // Choosing the base address comes before the body check.
  cfg->OperationServers["PipelineAPIService.PipelineProjectsProjectStagesStageComponentsComponentExecPost"] = {};
  // The key is the service name and the method joined by a dot. Mapping it to an empty list leaves
  // this operation without a server for index 0 to pick.
  cfg->OperationServers["PipelineAPIService.PipelineValidatorsManifestPost"] = {};
  // Indices 3 and 4 are the exec and manifest cases, whose server lists were just emptied. Adding
  // or moving cases ahead of them shifts these numbers. Both calls still lack their body, so
  // getting a different error than in the loop shows which check runs first.
  for (const auto& c : {cases[3], cases[4]}) {
    Outcome out = c.call();
    ASSERT_NE(out.err.As<GenericOpenAPIError>(), nullptr) << out.err.Message();
    // With zero servers the highest index is 0 - 1 = -1, which is the bound the message prints.
    EXPECT_EQ(out.err.Message(), "index 0 out of range -1");
  }
}

// Removing a member sets no header of its own and keeps a failed answer's body undecoded. Under the
// headers the command line sets on every request, it and the posts without a body send the
// default's line alone.
TEST_F(Catalogue, MemberRemovalAndBodilessPostsUnderDefaultHeaders) {
  // Without these defaults the table above expects no Accept on a member removal and no
  // Content-Type on a post without a body, so what the requests below carry comes from here.
  cfg->AddDefaultHeader("Accept", "application/json");
  cfg->AddDefaultHeader("Content-Type", "application/json");
  const std::string member = "/v1/pipeline/projects/p/members/u";
  const Answer text{404, {{"Content-Type", "text/plain"}}, "no such member", {}, ""};

  fake.Script("DELETE", member, text);
  // The operation has no result, so its outcome unpacks into a response and an error with no value
  // in front.
  auto [resp, err] = pipe().PipelineProjectsProjectMembersUserDelete(ctx, "p", "u").Execute();
  const auto* e = err.As<GenericOpenAPIError>();
  ASSERT_NE(e, nullptr) << err.Message();
  EXPECT_EQ(e->Error(), "404 Not Found");
  EXPECT_EQ(e->Body(), "no such member");
  // The model stays empty, but the text is not lost: it can be read from the error and from the
  // response alike.
  EXPECT_FALSE(e->Model().has_value());
  ASSERT_TRUE(resp);
  EXPECT_EQ(resp->body, "no such member");
  // Exactly one entry is allowed, so adding the default twice would fail.
  EXPECT_THAT(fake.Last().HeaderValues("Accept"), testing::ElementsAre("application/json"));

  // Any other operation reads the same answer as a page that is not the platform's.
  fake.Script("DELETE", "/v1/pipeline/projects/p/keys/pat", text);
  auto [patResp, patErr] = pipe().PipelineProjectsProjectKeysPatDelete(ctx, "p").Execute();
  EXPECT_EQ(patErr.Message(), "404 Not Found");

  // Scripted over the 404 on the same path. A 204 with an empty body is a success, and the
  // response is still handed back so that its status can be read.
  fake.Script("DELETE", member, Answer{204, {}, "", {}, ""});
  auto [removed, noErr] = pipe().PipelineProjectsProjectMembersUserDelete(ctx, "p", "u").Execute();
  EXPECT_FALSE(noErr) << noErr.Message();
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->statusCode, 204);

  // The outcome is dropped because no answer is scripted for this path and just the recorded
  // request matters. Its Content-Type comes from the default although the body is empty.
  pipe().PipelineProjectsProjectKeysSshPost(ctx, "p").Execute();
  EXPECT_THAT(fake.Last().HeaderValues("Content-Type"), testing::ElementsAre("application/json"));
  EXPECT_EQ(fake.Last().body, "");
  pipe().PipelineProjectsProjectWebhooksBuildPost(ctx, "p").Execute();
  EXPECT_THAT(fake.Last().HeaderValues("Content-Type"), testing::ElementsAre("application/json"));
}

TEST_F(Catalogue, ListElementWithoutItsRequiredKey) {
  const std::string path = "/v1/pipeline/projects/p/stages/s/configs/c/identities";
  // The first element is complete and the second has no identity. One bad element fails the list
  // as a whole, so the valid i1 is not handed out on its own.
  const std::string body = R"([{"identity":"i1"},{"aws":{"role-arn":"arn"}}])";
  fake.Script("GET", path, Answer::Json(200, body));
  auto [identities, resp, err] =
      pipe().PipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet(ctx, "p", "s", "c").Execute();
  const auto* e = err.As<GenericOpenAPIError>();
  ASSERT_NE(e, nullptr) << err.Message();
  EXPECT_EQ(e->Error(), "no value given for required property identity");
  // The raw body is kept with the error, so the faulty element can still be found in it. There is
  // no model, since this was not an error answer with an envelope to decode.
  EXPECT_EQ(e->Body(), body);
  EXPECT_FALSE(e->Model().has_value());
  ASSERT_TRUE(resp);
  // The response carries its 200 even though the call failed. A success status alone therefore
  // does not mean that the result is there; the error has to be checked first.
  EXPECT_EQ(resp->statusCode, 200);
  EXPECT_FALSE(identities);
}

// The operations here have a result, but are answered with a 200 and no bytes at all. That counts
// as success with an absent value and not as broken JSON. The cases are writes, apart from one
// list read at the end.
TEST_F(Catalogue, EmptySuccessBodiesLeaveTheResultAbsent) {
  struct Case {
    const char* name;
    // The path is given without a query even where the operation sends one: start adds now=false
    // and stop adds kill=false, and the fake still finds the answer by path.
    std::string method, path;
    std::function<Outcome()> call;
  } cases[] = {
      {"restore", "POST", "/v1/pipeline/projects/p/stages/s/backups/b/restore",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageBackupsBackupRestorePost(ctx, "p", "s", "b")); }},
      {"resume", "POST", "/v1/pipeline/projects/p/stages/s/resume",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageResumePost(ctx, "p", "s")); }},
      {"suspend", "POST", "/v1/pipeline/projects/p/stages/s/suspend",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageSuspendPost(ctx, "p", "s")); }},
      {"restart", "POST", "/v1/pipeline/projects/p/stages/s/components/c/restart",
       [&] {
         return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentRestartPost(ctx, "p", "s", "c"));
       }},
      {"start", "POST", "/v1/pipeline/projects/p/stages/s/components/c/start",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentStartPost(ctx, "p", "s", "c")); }},
      {"stop", "POST", "/v1/pipeline/projects/p/stages/s/components/c/stop",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentStopPost(ctx, "p", "s", "c")); }},
      {"config delete", "DELETE", "/v1/pipeline/projects/p/stages/s/configs/c",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageConfigsConfigDelete(ctx, "p", "s", "c")); }},
      {"auto-releases put", "PUT", "/v1/pipeline/projects/p/stages/s/continuous-delivery",
       [&] {
         return Call(pipe()
                         .PipelineProjectsProjectStagesStageContinuousDeliveryPut(ctx, "p", "s")
                         .ContinuousDeliveryConfiguration({}));
       }},
      {"components list", "GET", "/v1/pipeline/projects/p/stages/s/components",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "s")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Script(c.method, c.path, Answer::Json(200, ""));
    Outcome out = c.call();
    EXPECT_FALSE(out.err) << out.err.Message();
    // Comparing the optional with a text also requires it to be set, so an operation without a
    // result, which gives nullopt, would fail here.
    EXPECT_EQ(out.result, "null");
  }

  // An empty array is a list that is there, with nothing in it.
  fake.Script("GET", "/v1/pipeline/projects/p/stages/s/components", Answer::Json(200, "[]"));
  auto [components, resp, err] = pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "s").Execute();
  EXPECT_FALSE(err) << err.Message();
  // This is the difference under test as well as the guard for the dereference below: an empty
  // body leaves components unset, while [] sets it to a list of size zero.
  ASSERT_TRUE(components);
  EXPECT_TRUE(components->empty());
}

// Such names would change which resource the path addresses. URL handling may resolve dot
// segments, so a stage named ".." could turn /projects/p/stages/.. into /projects/p/, and an empty
// stage leaves a path that no longer names one stage. The client refuses them before a request
// exists.
TEST_F(Catalogue, DotSegmentsAndEmptyChangesAreRefusedBeforeSending) {
  struct Case {
    std::function<Outcome()> call;
    std::string error;
  } cases[] = {
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageGet(ctx, "p", "..")); },
       "path parameter stage must not be \"..\""},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentLogsGet(ctx, ".", "s", "c")); },
       "path parameter project must not be \".\""},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageDelete(ctx, "p", "")); },
       "path parameter stage must not be empty"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentStopPost(ctx, "p", "s", "")); },
       "path parameter component must not be empty"},
      {[&] { return Call(pipe().PipelineProjectsProjectStagesStageReleasesPost(ctx, "", "s").ReleasePush({})); },
       "path parameter project must not be empty"},
  };
  // The first two cases are reads, so dot names are refused there too, while the empty names in
  // the table belong to writes. The release push is given a body, so a body left out cannot be the
  // reason for its refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    Outcome out = c.call();
    EXPECT_EQ(out.err.Message(), c.error);
    EXPECT_FALSE(out.response);
  }
  EXPECT_TRUE(fake.Requests().empty());

  // A read of an empty name goes out with the empty segment, unless the client refuses it too.
  pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "").Execute();
  // The empty stage leaves two slashes in a row, and they are sent as they stand instead of being
  // merged into one.
  EXPECT_EQ(fake.Last().target, "/v1/pipeline/projects/p/stages//components");
  // Clears the read recorded above, so that the last check covers the refused call alone.
  fake.Reset();
  // The setting takes effect on the client already in use, and this read then fails with the same
  // text as a write to an empty name.
  cfg->RefuseEmptyReadNames = true;
  EXPECT_EQ(Call(pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "")).err.Message(),
            "path parameter stage must not be empty");
  EXPECT_TRUE(fake.Requests().empty());
}

// The first three answers carry no envelope: an empty object, an object with another key and an
// HTML page. None of them is an error, since the status already says that the write was accepted,
// and the result is merely absent. The last answer is a real envelope and must come through
// unchanged.
TEST_F(Catalogue, AWriteAnsweredWithoutTheEnvelopeSucceeds) {
  const std::string path = "/v1/pipeline/projects/p/stages/s/components/c/restart";
  struct Case {
    Answer answer;
    std::string result;
  } cases[] = {
      {Answer::Json(200, "{}"), "null"},
      {Answer::Json(202, R"({"done":true})"), "null"},
      {Answer{200, {{"Content-Type", "text/html"}}, "<p>ok</p>", {}, ""}, "null"},
      {Answer::Json(200, kOk), kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.body);
    // The cases share one path, so each script replaces the answer of the case before.
    fake.Script("POST", path, c.answer);
    Outcome out = Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentRestartPost(ctx, "p", "s", "c"));
    EXPECT_FALSE(out.err) << out.err.Message();
    EXPECT_EQ(out.result, c.result);
  }
  // An error answer still fails, whatever its body.
  fake.Script("POST", path, Answer::Json(500, "{}"));
  // The status decides here: the same "{}" succeeded with a 200 in the first case and fails with a
  // 500.
  EXPECT_TRUE(Call(pipe().PipelineProjectsProjectStagesStageComponentsComponentRestartPost(ctx, "p", "s", "c")).err);
}

}  // namespace
