// A fake platform to try the command line against without an account, on loopback only: a
// project "demo" with two stages and their components (or, with --stages N, N generated stages),
// an identity provider whose device login is approved at once, exec streams and port forwards.
// Runs until interrupted.
//
// The exec streams run nothing: anyone on this machine can reach the port, and no login is
// checked, so a stream greets, names the command it was asked for and echoes what is typed.
// Port forwards reach a local echo server.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <optional>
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

void Serve(support::FakePlatform& fake, unsigned short echoPort, int generatedStages) {
  using support::Answer;
  const std::string project =
      R"({"name":"demo","repo_url":"https://git.example.invalid/demo.git","status":"active","display_name":"Demo"})";
  fake.Script("GET", "/v1/users/_", Answer::Json(200, R"({"uid":"demo","name":"Demo User","email":"demo@example.invalid"})"));
  fake.Script("GET", "/v1/users/_/access-keys",
              Answer::Json(200, R"([{"key":"demo","secret":"demo","active":true,"created":"2026-01-02T03:04:05Z"}])"));
  fake.Script("GET", "/v1/pipeline/projects", Answer::Json(200, "[" + project + "]"));
  fake.Script("GET", "/v1/pipeline/projects/demo", Answer::Json(200, project));
  fake.Script("GET", "/v1/pipeline/projects/demo/stages",
              Answer::Json(200, R"([{"type":"development","name":"dev","status":"active"},)"
                                R"({"type":"production","name":"prod","status":"active"}])"));
  for (const char* stage : {"dev", "prod"}) {
    std::string base = std::string("/v1/pipeline/projects/demo/stages/") + stage;
    fake.Script("GET", base,
                Answer::Json(200, std::string(R"({"type":")") + (stage[0] == 'd' ? "development" : "production") +
                                      R"(","name":")" + stage + R"(","status":"active"})"));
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
  if (generatedStages > 0) support::PlatformData(fake).Stages("demo", support::GeneratedStages(generatedStages));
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
