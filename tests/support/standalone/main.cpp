// A fake platform to try the command line against without an account: a project "demo" with two
// stages and their components (or, with --stages N, N generated stages), on loopback only. Runs
// until interrupted.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"

namespace {

void Serve(support::FakePlatform& fake, int generatedStages) {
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

  support::FakePlatform fake;
  Serve(fake, stages);
  fake.Start(port);
  std::printf("Fake platform listening on %s/v1 (Ctrl-C ends it)\n", fake.Address().c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  fake.Stop();
  return 0;
}
