// A fake platform to try the command line against without an account, on loopback only: a
// project "demo" with two stages and their components (or, with --stages N, N generated stages),
// stages created and deleted while it runs, two builds with their logs, a release on each of the
// two stages, an identity provider whose device login is approved at once, exec streams and port
// forwards. What it does not serve is answered 404 with a platform message that says so.
// Runs until interrupted.
//
// The exec streams run nothing: anyone on this machine can reach the port, and no login is
// checked, so a stream greets, names the command it was asked for and echoes what is typed.
// Port forwards reach a local echo server.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/echo_server.hpp"
#include "support/fake_oidc.hpp"
#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"
#include "support/port_forward_stream.hpp"

namespace {

constexpr char kEndOfInput = '\x04';  // Ctrl-D on a terminal

// Echoes standard input until the client closes or types Ctrl-D.
support::WsScript EchoShell(std::string command) {
  return [command](support::WsSession& s) {
    s.Send(2, "\x01" "demo container: \"" + command +
                  "\" is not run here; what you type comes back (Ctrl-D ends).\r\n");
    while (std::optional<support::WsMessage> m = s.Read()) {
      if (m->opcode != 2 || m->payload.empty() || m->payload[0] != '\0') continue;
      std::string typed = m->payload.substr(1);
      const size_t end = typed.find(kEndOfInput);
      std::string echoed;
      for (char c : typed.substr(0, end)) echoed += c == '\r' ? std::string("\r\n") : std::string(1, c);
      if (!echoed.empty()) s.Send(2, "\x01" + echoed);
      if (end != std::string::npos) {
        s.SendClose(1000, "");
        return;
      }
    }
  };
}

void ServeExec(support::FakePlatform& fake, const std::string& execPath) {
  auto next = std::make_shared<int>(0);
  fake.Handle("POST", execPath, [&fake, next](const support::RecordedRequest& request) {
    std::string command;
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_object() && body["command"].is_array()) {
      for (const auto& word : body["command"]) {
        if (word.is_string()) command += (command.empty() ? "" : " ") + word.get<std::string>();
      }
    }
    const std::string uri = "/ws/exec/" + std::to_string(++*next);
    fake.Streams().Stream("/v1" + uri, EchoShell(command));
    return support::Answer::Json(200, "{\"ws_uri\":\"" + uri + "\"}");
  });
}

const char kProjectPath[] = "/v1/pipeline/projects/demo";

support::Answer Envelope(int status, const std::string& message) {
  nlohmann::json envelope;
  envelope["messages"] = nlohmann::json::array({{{"type", "error"}, {"message", message}}});
  return support::Answer::Json(status, envelope.dump());
}

// The demo project's stages, which `create stage` and `delete stage` change while the platform
// runs; dev and prod have a release.
class DemoStages {
 public:
  explicit DemoStages(nlohmann::json stages) : stages_(std::move(stages)) {}

  support::Answer List() const {
    std::lock_guard<std::mutex> lock(mu_);
    return support::Answer::Json(200, stages_.dump());
  }

  // A request on one stage (read, create or change, delete, its current release), or nothing when
  // the path names no stage of the demo project.
  std::optional<support::Answer> Serve(const support::RecordedRequest& request) {
    const std::string prefix = std::string(kProjectPath) + "/stages/";
    if (request.path.rfind(prefix, 0) != 0) return std::nullopt;
    std::string name = request.path.substr(prefix.size());
    const bool release = name.size() > 16 && name.ends_with("/current-release");
    if (release) name.resize(name.size() - 16);
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;

    std::lock_guard<std::mutex> lock(mu_);
    auto stage = std::find_if(stages_.begin(), stages_.end(), [&](const nlohmann::json& s) { return s.value("name", "") == name; });
    const bool known = stage != stages_.end();
    if (release && request.method == "GET") {
      if (!known || (name != "dev" && name != "prod")) return Envelope(404, "stage '" + name + "' has no release");
      return support::Answer::Json(
          200, R"({"name":"r1","status":"deployed","active":true,"released_by":"demo",)"
               R"("release_ts":"2026-01-02T10:00:00Z","build":{"name":"b2"},"config":{"name":"default","status":"ok"}})");
    }
    if (release) return std::nullopt;
    if (request.method == "GET") {
      return known ? support::Answer::Json(200, stage->dump()) : Envelope(404, "stage '" + name + "' not found");
    }
    if (request.method == "PUT") {
      nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
      if (!body.is_object()) return Envelope(400, "the body is not a stage");
      if (!known) stage = stages_.insert(stages_.end(), nlohmann::json{{"name", name}, {"status", "active"}});
      for (const char* field : {"type", "display_name"}) {
        if (body.contains(field)) (*stage)[field] = body[field];
      }
      return support::Answer::Json(200, stage->dump());
    }
    if (request.method == "DELETE") {
      if (!known) return Envelope(404, "stage '" + name + "' not found");
      nlohmann::json archived = *stage;
      stages_.erase(stage);
      archived["status"] = "archived";
      archived["deletion_due"] = InTwoWeeks();
      return support::Answer::Json(200, archived.dump());
    }
    return std::nullopt;
  }

 private:
  static std::string InTwoWeeks() {
    const std::time_t due = std::time(nullptr) + 14 * 86400;
    std::tm utc{};
    gmtime_r(&due, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
  }

  mutable std::mutex mu_;
  nlohmann::json stages_;
};

void Serve(support::FakePlatform& fake, unsigned short echoPort, int generatedStages) {
  using support::Answer;
  const std::string project =
      R"({"name":"demo","repo_url":"https://git.example.invalid/demo.git","status":"active","display_name":"Demo"})";
  const std::string user = R"({"uid":"demo","name":"Demo User","email":"demo@example.invalid"})";
  fake.Script("GET", "/v1/users/_", Answer::Json(200, user));
  fake.Script("GET", "/v1/users/demo", Answer::Json(200, user));
  fake.Script("GET", "/v1/users/_/access-keys",
              Answer::Json(200, R"([{"key":"demo","secret":"demo","active":true,"created":"2026-01-02T03:04:05Z"}])"));
  fake.Script("GET", "/v1/pipeline/projects", Answer::Json(200, "[" + project + "]"));
  fake.Script("GET", kProjectPath, Answer::Json(200, project));

  const std::string builds = std::string(kProjectPath) + "/builds";
  fake.Script("GET", builds,
              Answer::Json(200, R"([{"name":"b1","build_ts":"2026-01-01T09:00:00Z","commit":"4f2a9c1e","status":"succeeded"},)"
                                R"({"name":"b2","build_ts":"2026-01-02T09:00:00Z","commit":"9b7d03aa","status":"succeeded"}])"));
  for (const char* build : {"b1", "b2"}) {
    fake.Script("GET", builds + "/" + build + "/logs",
                Answer::Json(200, std::string(R"({"total":3,"entries":[)") +
                                      R"({"timestamp":"2026-01-02T09:00:01Z","component":"web","log":"building )" +
                                      build + R"("},)"
                                      R"({"timestamp":"2026-01-02T09:00:02Z","component":"web","log":"tests passed"},)"
                                      R"({"timestamp":"2026-01-02T09:00:03Z","component":"web","log":"image pushed"}]})"));
  }

  auto stages = std::make_shared<DemoStages>(
      generatedStages > 0 ? support::GeneratedStages(generatedStages)
                          : nlohmann::json::parse(R"([{"type":"development","name":"dev","status":"active"},)"
                                                  R"({"type":"production","name":"prod","status":"active"}])"));
  fake.Handle("GET", std::string(kProjectPath) + "/stages", [stages](const support::RecordedRequest&) { return stages->List(); });
  fake.Otherwise([stages](const support::RecordedRequest& request) {
    if (std::optional<Answer> answer = stages->Serve(request)) return *answer;
    return Envelope(404, "not served by the fake platform: " + request.method + " " + request.path);
  });

  for (const char* stage : {"dev", "prod"}) {
    std::string base = std::string(kProjectPath) + "/stages/" + stage;
    fake.Script("GET", base + "/releases",
                Answer::Json(200, R"([{"name":"r1","status":"deployed","active":true,"released_by":"demo",)"
                                  R"("release_ts":"2026-01-02T10:00:00Z","build":{"name":"b2"}}])"));
    fake.Script("GET", base + "/components",
                Answer::Json(200, R"([{"name":"web","status":"running"},{"name":"worker","status":"running"}])"));
    fake.Script("GET", base + "/components/web/status",
                Answer::Json(200, R"({"name":"web","status":"running","instances":[{"status":"running"}],)"
                                  R"("ingresses":[{"url":"https://web.demo.invalid","ready":true}]})"));
    fake.Script("GET", base + "/components/worker/status",
                Answer::Json(200, R"({"name":"worker","status":"running","instances":[{"status":"running"}]})"));
    for (const char* component : {"web", "worker"}) {
      const std::string path = base + "/components/" + component;
      ServeExec(fake, path + "/exec");
      support::ServePortForward(fake, path + "/port-forward", "/v1", {echoPort, false, false});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned short port = 0;
  int stages = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = static_cast<unsigned short>(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--stages") == 0 && i + 1 < argc) {
      stages = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: fake-platform [--port N] [--stages N]\n");
      return 2;
    }
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's threads start

  support::EchoServer echo;
  echo.Start();
  support::FakePlatform fake;
  support::FakeOidc oidc(fake);
  oidc.ApproveAtOnce();
  Serve(fake, echo.Port(), stages);
  fake.Start(port);
  std::printf("Fake platform listening on %s/v1 (Ctrl-C ends it)\n", fake.Address().c_str());
  std::printf("Port forwards reach an echo server on 127.0.0.1:%u\n", static_cast<unsigned>(echo.Port()));
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  fake.Stop();
  echo.Stop();
  return 0;
}
