// A fake platform to try the command line against without an account, on loopback only: the
// healthy project "demo" of demo_project.hpp with two stages and their components (or, with
// --stages N, N generated stages), one user throughout, an identity provider whose device login
// is approved at once, exec streams and port forwards. What it does not serve is answered 404
// with a platform message that says so. Runs until interrupted.
//
// The exec streams run nothing: anyone on this machine can reach the port, and no login is
// checked, so a stream greets, names the command it was asked for and echoes what is typed.
// Port forwards reach a local echo server.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "demo_project.hpp"
#include "support/echo_server.hpp"
#include "support/fake_oidc.hpp"
#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"
#include "support/port_forward_stream.hpp"

namespace {

constexpr char kEndOfInput = '\x04';  // Ctrl-D on a terminal
// How long a pushed build runs and a pushed release rolls out: long enough to watch a wait.
constexpr auto kSettleTime = std::chrono::seconds(5);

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
  const std::string user = standalone::DemoUser::Record().dump();
  fake.Script("GET", "/v1/users/_", Answer::Json(200, user));
  fake.Script("GET", std::string("/v1/users/") + standalone::DemoUser::kUid, Answer::Json(200, user));
  fake.Script("GET", "/v1/users/_/access-keys",
              Answer::Json(200, R"([{"key":"demo","secret":"demo","active":true,"created":"2026-01-02T03:04:05Z"}])"));

  auto project = std::make_shared<standalone::DemoProject>(
      generatedStages > 0 ? support::GeneratedStages(generatedStages)
                          : nlohmann::json::parse(R"([{"type":"development","name":"dev","status":"running"},)"
                                                  R"({"type":"production","name":"prod","status":"running"}])"),
      kSettleTime);
  fake.Otherwise([project](const support::RecordedRequest& request) {
    if (std::optional<Answer> answer = project->Serve(request)) return *answer;
    return support::ErrorEnvelope(404, "not served by the fake platform: " + request.method + " " + request.path);
  });

  for (const char* stage : {"dev", "prod"}) {
    for (const char* component : {"web", "worker"}) {
      const std::string path = std::string("/v1/pipeline/projects/demo/stages/") + stage + "/components/" + component;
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
  oidc.SetClaims({{"sub", standalone::DemoUser::kUid},
                  {"name", standalone::DemoUser::kName},
                  {"email", standalone::DemoUser::kEmail}});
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
