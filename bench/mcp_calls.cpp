// Latency of MCP tool calls on one session, with the fake platform answering every request after
// a fixed delay: one call alone (several times, the median taken), then 64 calls (as many as the
// server runs at once) and N calls sent back to back. Prints p50/p99 of each burst and its total
// time beside one call; and, as the baseline that the server's own time is measured against, the
// same REST request sent directly from this process, alone and N at once on threads.
//   bench_mcp_calls [--calls N] [--delay-ms N]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/process_runner.hpp"
#include "vandrel/client.hpp"
#include "vandrel/json_reader.hpp"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_mcp_calls: %s\n", what);
  std::exit(1);
}

// The server as a child on two pipes.
class Server {
 public:
  Server(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
    std::vector<std::string> envStore = support::RunEnvironment(home_.Path(), env);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      std::vector<char*> args, envp;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      for (auto& e : envStore) envp.push_back(e.data());
      args.push_back(nullptr);
      envp.push_back(nullptr);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Server() {
    close(to_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(from_);
  }

  void Send(const std::string& line) {
    std::string bytes = line + "\n";
    if (write(to_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("write");
  }
  // The next answer's id (notifications skipped), within 30 seconds.
  long NextId() {
    auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        vandrel::JsonValueResult message = vandrel::ParseJson(buffer_.substr(0, nl));
        buffer_.erase(0, nl + 1);
        if (message.err) Fail("the server wrote a line that is not JSON");
        if (message.value.contains("error")) Fail("the server answered with an error");
        if (message.value.contains("result") && message.value["result"].value("isError", false)) {
          Fail("a tool call failed");
        }
        if (message.value.contains("id")) return message.value["id"].get<long>();
        continue;
      }
      if (Clock::now() > deadline) Fail("no answer within 30 seconds");
      pollfd fd{from_, POLLIN, 0};
      if (poll(&fd, 1, 1000) <= 0) continue;
      char chunk[65536];
      ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) Fail("the server ended");
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  support::TempDir home_;
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string buffer_;
};

std::string WhoamiCall(long id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"vandrel_whoami","arguments":{}}})";
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// The REST request itself, without the MCP server: alone (median of 5), then `calls` at once.
std::pair<double, double> Direct(const std::string& endpoint, int calls) {
  auto cfg = vandrel::NewConfiguration();
  cfg->Servers = {{endpoint, "", {}}};
  auto client = vandrel::NewAPIClient(cfg);
  auto once = [&] {
    auto [user, response, err] = client->DefaultAPI.UsersUserGet(vandrel::Context(), "_").Execute();
    if (err) Fail("the direct request failed");
  };
  std::vector<double> alone;
  for (int i = 0; i < 5; ++i) {
    auto start = Clock::now();
    once();
    alone.push_back(Millis(Clock::now() - start));
  }
  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < calls; ++i) threads.emplace_back(once);
  for (auto& t : threads) t.join();
  return {Percentile(alone, 0.5), Millis(Clock::now() - start)};
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 100;
  int delayMs = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--calls") == 0) calls = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--delay-ms") == 0) delayMs = std::atoi(argv[i + 1]);
  }
  signal(SIGPIPE, SIG_IGN);

  support::FakePlatform fake;
  support::Answer user = support::Answer::Json(200, R"({"uid":"u1","name":"Bench","email":"b@x"})");
  user.delay = std::chrono::milliseconds(delayMs);
  fake.Script("GET", "/v1/users/_", user);
  fake.Start();

  Server server({VANDREL_BINARY, "mcp", "serve"},
                {{"VANDREL_ACCESS_KEY", "bench:secret"}, {"CONFIGS.DEFAULT.ENDPOINT", fake.Address() + "/v1"}});
  server.Send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
  server.NextId();
  server.Send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");

  std::vector<double> alone;
  for (long id = 1; id <= 5; ++id) {
    auto sent = Clock::now();
    server.Send(WhoamiCall(id));
    server.NextId();
    alone.push_back(Millis(Clock::now() - sent));
  }
  double single = Percentile(alone, 0.5);

  struct Burst {
    int calls;
    double p50, p99, total;
  };
  long nextId = 100;
  auto burst = [&](int n) {
    std::map<long, Clock::time_point> sentAt;
    auto start = Clock::now();
    for (int i = 0; i < n; ++i, ++nextId) {
      sentAt[nextId] = Clock::now();
      server.Send(WhoamiCall(nextId));
    }
    std::vector<double> latencies;
    for (int i = 0; i < n; ++i) {
      long id = server.NextId();
      latencies.push_back(Millis(Clock::now() - sentAt.at(id)));
    }
    return Burst{n, Percentile(latencies, 0.5), Percentile(latencies, 0.99), Millis(Clock::now() - start)};
  };
  std::vector<Burst> bursts;
  for (int n : {64, calls}) bursts.push_back(burst(n));

  auto [directSingle, directTotal] = Direct(fake.Address() + "/v1", calls);

  std::printf("platform delay            %6d ms\n", delayMs);
  std::printf("direct REST request       %9.2f ms alone, %.2f ms for %d at once\n", directSingle, directTotal, calls);
  std::printf("one call alone (median)   %9.2f ms   server's own time %.2f ms\n", single, single - directSingle);
  for (const Burst& b : bursts) {
    std::printf("%3d calls at once         p50 %.2f ms   p99 %.2f ms   total %.2f ms = %.2f x one call\n", b.calls, b.p50,
                b.p99, b.total, b.total / single);
  }
  return 0;
}
