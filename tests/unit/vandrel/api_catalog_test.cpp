// Every operation of the catalogue on the wire: its method, raw target and body bytes, its answer
// decoded into its result, and an error answer decoded into the error's envelope; then the
// operations that behave unlike the rest.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/fake_platform.hpp"
#include "vandrel/client.hpp"

namespace {

using support::Answer;
using vandrel::ApiResponse;
using vandrel::Context;
using vandrel::GenericOpenAPIError;

// What a call gave back, whatever its operation.
struct Outcome {
  vandrel::Error err;
  std::optional<vandrel::HttpResponse> response;
  std::optional<std::string> result;  // the decoded result encoded again; none without a result
};

template <class Request>
Outcome Call(const Request& request) {
  auto out = request.Execute();
  if constexpr (requires { out.value; }) {
    return {out.err, out.response, vandrel::ToJsonText(out.value).text};
  } else {
    return {out.err, out.response, std::nullopt};
  }
}

vandrel::Timestamp Time(const char* text) { return vandrel::Timestamp::Parse(text).value; }

template <class R, class F>
R Make(F fill) {
  R record;
  fill(record);
  return record;
}

const std::string kEnvelope = R"({"messages":[{"message":"not found","type":"error"}]})";
const std::string kOk = R"({"messages":[{"message":"ok","type":"info"}]})";
const std::string kStage = R"({"name":"s1","status":"running","type":"dev"})";
const std::string kBackup = R"({"display_name":"B","name":"b1"})";
const std::string kRelease = R"({"build":{"name":"b1"},"name":"r1"})";
const std::string kLogs = R"({"entries":[{"log":"hello","timestamp":"2026-01-02T03:04:05Z"}],"total":1})";
const std::string kComponent = R"({"name":"c1","status":"running"})";
const std::string kNotJson = "not json: an operation without a result never reads it";

class Catalogue : public testing::Test {
 protected:
  void SetUp() override {
    fake.Start();
    cfg = vandrel::NewConfiguration();
    cfg->Servers = {{fake.Address() + "/v1", "", {}}};
    client = vandrel::NewAPIClient(cfg);
  }

  const vandrel::DefaultAPIService& users() const { return client->DefaultAPI; }
  const vandrel::PipelineAPIService& pipe() const { return client->PipelineAPI; }

  support::FakePlatform fake;
  std::shared_ptr<vandrel::Configuration> cfg;
  std::shared_ptr<vandrel::APIClient> client;
  Context ctx;
};

struct Row {
  const char* name;
  std::function<Outcome()> call;
  std::string method, target, body;
  std::string answer;  // the answer below 300; an operation with a result encodes it back unchanged
  bool plain = false;  // sets no Accept of its own and never decodes an error answer
};

TEST_F(Catalogue, EveryOperationOnTheWire) {
  const std::string stages = "/v1/pipeline/projects/p/stages";
  const std::string stage = stages + "/s";
  const std::string component = stage + "/components/a%20b%2Fc";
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
         return Call(
             pipe().PipelineProjectsProjectStagesStageComponentsComponentStopPost(ctx, "p", "s", "a b/c").Kill(true));
       },
       "POST", component + "/stop?kill=true", "", kOk},
      {"components", [&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "s")); }, "GET",
       stage + "/components", "", "[" + kComponent + "]"},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = row.target.substr(0, row.target.find('?'));
    fake.Script(row.method, path, Answer::Json(200, row.answer));
    Outcome ok = row.call();
    EXPECT_FALSE(ok.err) << ok.err.Message();
    ASSERT_TRUE(ok.response);
    EXPECT_EQ(ok.response->statusCode, 200);
    if (ok.result) {
      EXPECT_EQ(*ok.result, row.answer);
    }
    support::RecordedRequest sent = fake.Last();
    EXPECT_EQ(sent.method, row.method);
    EXPECT_EQ(sent.target, row.target);
    EXPECT_EQ(sent.body, row.body);
    EXPECT_EQ(sent.HeaderValues("Accept"),
              row.plain ? std::vector<std::string>{} : std::vector<std::string>{"application/json"});
    EXPECT_EQ(sent.HeaderValues("Content-Type"),
              row.body.empty() ? std::vector<std::string>{} : std::vector<std::string>{"application/json"});

    fake.Script(row.method, path, Answer::Json(404, kEnvelope));
    Outcome failed = row.call();
    ASSERT_TRUE(failed.response);
    EXPECT_EQ(failed.response->statusCode, 404);
    EXPECT_EQ(failed.response->body, kEnvelope);
    if (failed.result) {
      EXPECT_EQ(*failed.result, "null");
    }
    const auto* e = failed.err.As<GenericOpenAPIError>();
    ASSERT_NE(e, nullptr) << failed.err.Message();
    EXPECT_EQ(e->Error(), "404 Not Found");
    EXPECT_EQ(e->Body(), kEnvelope);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Outcome out = c.call();
    EXPECT_EQ(out.err.Message(), c.message);
    EXPECT_EQ(out.err.As<GenericOpenAPIError>(), nullptr);
    EXPECT_FALSE(out.response);
    if (out.result) {
      EXPECT_EQ(*out.result, "null");
    }
  }
  EXPECT_TRUE(fake.Requests().empty());

  // Choosing the base address comes before the body check.
  cfg->OperationServers["PipelineAPIService.PipelineProjectsProjectStagesStageComponentsComponentExecPost"] = {};
  Outcome out = cases[3].call();
  ASSERT_NE(out.err.As<GenericOpenAPIError>(), nullptr) << out.err.Message();
  EXPECT_EQ(out.err.Message(), "index 0 out of range -1");
}

TEST_F(Catalogue, EmptySuccessBodiesLeaveTheResultAbsent) {
  struct Case {
    const char* name;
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
      {"components list", "GET", "/v1/pipeline/projects/p/stages/s/components",
       [&] { return Call(pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "s")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Script(c.method, c.path, Answer::Json(200, ""));
    Outcome out = c.call();
    EXPECT_FALSE(out.err) << out.err.Message();
    EXPECT_EQ(out.result, "null");
  }

  // An empty array is a list that is there, with nothing in it.
  fake.Script("GET", "/v1/pipeline/projects/p/stages/s/components", Answer::Json(200, "[]"));
  auto [components, resp, err] = pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "s").Execute();
  EXPECT_FALSE(err) << err.Message();
  ASSERT_TRUE(components);
  EXPECT_TRUE(components->empty());
}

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    Outcome out = c.call();
    EXPECT_EQ(out.err.Message(), c.error);
    EXPECT_FALSE(out.response);
  }
  EXPECT_TRUE(fake.Requests().empty());

  // A read of an empty name goes out with the empty segment.
  pipe().PipelineProjectsProjectStagesStageComponentsGet(ctx, "p", "").Execute();
  EXPECT_EQ(fake.Last().target, "/v1/pipeline/projects/p/stages//components");
}

}  // namespace
