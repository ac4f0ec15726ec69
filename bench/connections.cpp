// Connections and TLS handshakes that the program opens to an https platform, counted on the
// server's side, beside curl fetching the same URLs in one invocation (which keeps its connection):
// `list member` on a project of 50 members (51 requests), with the median wall time of each and
// their ratio; then an `mcp serve` session of 20 calls one after another, and a wait of ten checks
// (`push release --when-ready`, which checks the build every 10 seconds). The certificate is
// trusted through SSL_CERT_FILE; the processes are timed alone, from fork to exit.
//   bench_connections [runs]   (default 15)

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"
#include "support/process_runner.hpp"
#include "support/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_connections: %s\n", what.c_str());
  std::exit(1);
}

// Runs `argv` with `env` to its end, output discarded; the wall time in microseconds.
long TimedRun(const std::vector<std::string>& argv, std::vector<std::string> env) {
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (auto& e : env) envp.push_back(e.data());
  args.push_back(nullptr);
  envp.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  long micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(argv[0] + " failed");
  return micros;
}

long Median(std::vector<long> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Counts {
  int connections, handshakes;
};

Counts Seen(const support::FakePlatform& platform) {
  return {platform.Server().Connections(), platform.Server().TlsHandshakes()};
}

void Report(const char* what, Counts before, Counts after, int runs) {
  std::printf("%-44s %6.1f TCP connections  %6.1f TLS handshakes  (per run, %d runs)\n", what,
              double(after.connections - before.connections) / runs, double(after.handshakes - before.handshakes) / runs,
              runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  support::TempDir home;
  const std::string pem = home / "platform.pem";
  support::FakePlatform platform;
  platform.Server().UseTls(pem);
  platform.Start();
  support::PlatformData data(platform);
  nlohmann::json members = nlohmann::json::array();
  std::vector<std::string> urls = {platform.Address() + "/v1/pipeline/projects/p/members"};
  for (int i = 0; i < 50; ++i) {
    const std::string uid = "u" + std::to_string(i);
    members.push_back({{"user", uid}, {"roles", {"member"}}});
    data.User(uid, {{"uid", uid}, {"name", "user " + std::to_string(i)}, {"email", uid + "@example.com"}});
    urls.push_back(platform.Address() + "/v1/users/" + uid);
  }
  data.Members("p", members);

  const std::map<std::string, std::string> extra = {{"SSL_CERT_FILE", pem},
                                                    {"CONFIGS.DEFAULT.ENDPOINT", platform.Address() + "/v1"}};
  const std::vector<std::string> env = support::RunEnvironment(home.Path(), extra);
  const std::vector<std::string> vandrel = {VANDREL_BINARY, "--access-key", "k:s", "list", "member", "-p", "p"};
  std::vector<std::string> curl = {"/usr/bin/curl", "-sS", "--cacert", pem, "-H", "Accept: application/json",
                                   "-H", "Authorization: access-key k:s"};
  curl.insert(curl.end(), urls.begin(), urls.end());

  std::vector<long> vandrelTimes, curlTimes;
  Counts vandrelCounts{0, 0}, curlCounts{0, 0};
  for (int r = 0; r < runs; ++r) {
    // Interleaved, so that a change in the machine's load touches both alike.
    Counts before = Seen(platform);
    vandrelTimes.push_back(TimedRun(vandrel, env));
    Counts middle = Seen(platform);
    curlTimes.push_back(TimedRun(curl, env));
    Counts after = Seen(platform);
    vandrelCounts = {vandrelCounts.connections + middle.connections - before.connections,
                     vandrelCounts.handshakes + middle.handshakes - before.handshakes};
    curlCounts = {curlCounts.connections + after.connections - middle.connections,
                  curlCounts.handshakes + after.handshakes - middle.handshakes};
  }
  std::printf("list member, 50 members (51 requests) over https, %d runs\n", runs);
  Report("  vandrel list member", {0, 0}, vandrelCounts, runs);
  Report("  curl, the same 51 URLs in one invocation", {0, 0}, curlCounts, runs);
  std::printf("  median wall time: vandrel %.2f ms, curl %.2f ms, ratio %.2fx\n", Median(vandrelTimes) / 1000.0,
              Median(curlTimes) / 1000.0, double(Median(vandrelTimes)) / Median(curlTimes));

  // A server session: 20 calls, each sent when the one before is answered.
  for (int i = 0; i < 20; ++i) {
    const std::string name = "b" + std::to_string(i);
    platform.Script("GET", "/v1/pipeline/projects/shop/builds/" + name,
                    support::Answer::Json(200, "{\"name\":\"" + name + "\",\"status\":\"succeeded\"}"));
  }
  {
    Counts before = Seen(platform);
    support::ChildProcess server(VANDREL_BINARY, {{"mcp", "serve"}, {{"VANDREL_ACCESS_KEY", "k:s"}, {"SSL_CERT_FILE", pem},
                                                 {"CONFIGS.DEFAULT.ENDPOINT", platform.Address() + "/v1"}}, home.Path()});
    server.Write(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})" "\n");
    if (!server.WaitForOutput("\"id\":0")) Fail("the server did not answer initialize");
    server.Write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
    for (int i = 1; i <= 20; ++i) {
      server.Write(R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
                   R"(,"method":"tools/call","params":{"name":"vandrel_get_build","arguments":{"project":"shop","build":"b)" +
                   std::to_string(i - 1) + "\"}}}\n");
      if (!server.WaitForOutput("\"id\":" + std::to_string(i) + ",")) Fail("call " + std::to_string(i) + " got no answer");
    }
    server.CloseInput();
    server.Wait();
    Report("mcp serve, 20 calls one after another", before, Seen(platform), 1);
  }

  // A wait of ten checks: the build runs through nine of them.
  auto checks = std::make_shared<std::atomic<int>>(0);
  platform.Handle("GET", "/v1/pipeline/projects/shop/builds/slow", [checks](const support::RecordedRequest&) {
    return support::Answer::Json(200, std::string("{\"name\":\"slow\",\"status\":\"") +
                                          (++*checks < 10 ? "running" : "succeeded") + "\"}");
  });
  data.Project("shop", {{"name", "shop"}});
  data.Stage("shop", "dev", {{"name", "dev"}});
  platform.Script("POST", "/v1/pipeline/projects/shop/stages/dev/releases",
                  support::Answer::Json(201, R"({"name":"r1","build":{"name":"slow"}})"));
  {
    Counts before = Seen(platform);
    TimedRun({VANDREL_BINARY, "--access-key", "k:s", "push", "release", "-p", "shop", "-s", "dev", "-b", "slow",
              "--when-ready"},
             env);
    Report("push release --when-ready (10 checks, 11 requests)", before, Seen(platform), 1);
    std::printf("  checks made: %d\n", checks->load());
  }
  return 0;
}
