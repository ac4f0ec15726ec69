// Latency of MCP tool calls on one session, with a platform that answers every request after a
// fixed delay (bench/delayed_answers.hpp: one thread on timers, so that the platform adds nothing
// of its own to a burst). Each of several sessions, a new server process each, measures one call
// alone (the median of five), then 64 calls at once (as many as the server runs at once), then N
// at once; the medians over the sessions are reported beside one call, with the rounds that the
// server's bound of 64 running calls implies for N (each round takes at least one call's time).
// As the baseline, the same REST request sent straight from this process on threads started
// beforehand: alone, 64 and N at once. Connections are counted on the platform's side.
//   bench_mcp_calls [--calls N] [--delay-ms N] [--sessions N]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "delayed_answers.hpp"
#include "support/process_runner.hpp"
#include "support/temp_dir.hpp"
#include "vandrel/client.hpp"
#include "vandrel/json_reader.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The server's bound on calls running at once.
constexpr int kWorkers = 64;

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
        vandrel::Result<nlohmann::json> message = vandrel::ParseJson(buffer_.substr(0, nl));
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

double Median(const std::vector<double>& values) { return Percentile(values, 0.5); }

struct Burst {
  double p50 = 0, p99 = 0, total = 0;
};

struct SessionTimes {
  double single = 0;
  Burst full, beyond;  // 64 at once, then N at once
};

// One server process: one call alone five times, then the two bursts, each call written on its own
// as a client's concurrent requests are.
SessionTimes MeasureSession(const std::string& endpoint, int calls) {
  Server server({VANDREL_BINARY, "mcp", "serve"},
                {{"VANDREL_ACCESS_KEY", "bench:secret"}, {"CONFIGS.DEFAULT.ENDPOINT", endpoint}});
  server.Send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
  server.NextId();
  server.Send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");

  SessionTimes times;
  std::vector<double> alone;
  for (long id = 1; id <= 5; ++id) {
    auto sent = Clock::now();
    server.Send(WhoamiCall(id));
    server.NextId();
    alone.push_back(Millis(Clock::now() - sent));
  }
  times.single = Median(alone);

  long nextId = 100;
  auto burst = [&](int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(WhoamiCall(nextId + i));
    std::map<long, Clock::time_point> sentAt;
    auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
      sentAt[nextId + i] = Clock::now();
      server.Send(lines[i]);
    }
    nextId += n;
    std::vector<double> latencies;
    for (int i = 0; i < n; ++i) {
      long id = server.NextId();
      latencies.push_back(Millis(Clock::now() - sentAt.at(id)));
    }
    return Burst{Percentile(latencies, 0.5), Percentile(latencies, 0.99), Millis(Clock::now() - start)};
  };
  times.full = burst(kWorkers);
  times.beyond = burst(calls);
  return times;
}

// The REST request itself, without the MCP server, on one client: alone (median of 5), then
// `calls` at once from threads that were started and waiting before the clock started.
struct DirectTimes {
  double single = 0, full = 0, beyond = 0;
};

DirectTimes Direct(const std::string& endpoint, int calls) {
  auto cfg = vandrel::NewConfiguration();
  cfg->Servers = {{endpoint, "", {}}};
  auto client = vandrel::NewAPIClient(cfg);
  auto once = [&] {
    auto [user, response, err] = client->DefaultAPI.UsersUserGet(vandrel::Context(), "_").Execute();
    if (err) Fail("the direct request failed");
  };
  DirectTimes times;
  std::vector<double> alone;
  for (int i = 0; i < 5; ++i) {
    auto start = Clock::now();
    once();
    alone.push_back(Millis(Clock::now() - start));
  }
  times.single = Median(alone);
  auto atOnce = [&](int n) {
    std::barrier ready(n + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
      threads.emplace_back([&] {
        ready.arrive_and_wait();
        once();
      });
    }
    ready.arrive_and_wait();
    auto start = Clock::now();
    for (auto& t : threads) t.join();
    return Millis(Clock::now() - start);
  };
  times.full = atOnce(kWorkers);
  times.beyond = atOnce(calls);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 100;
  int delayMs = 200;
  int sessions = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--calls") == 0) calls = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--delay-ms") == 0) delayMs = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--sessions") == 0) sessions = std::atoi(argv[i + 1]);
  }
  if (calls < 1 || delayMs < 0 || sessions < 1) Fail("usage: bench_mcp_calls [--calls N] [--delay-ms N] [--sessions N]");
  signal(SIGPIPE, SIG_IGN);

  bench::DelayedAnswers platform(R"({"uid":"u1","name":"Bench","email":"b@x"})", std::chrono::milliseconds(delayMs));
  const std::string endpoint = platform.Address() + "/v1";

  std::vector<double> single, fullTotal, fullP50, fullP99, beyondTotal, beyondP50, beyondP99;
  for (int s = 0; s < sessions; ++s) {
    SessionTimes t = MeasureSession(endpoint, calls);
    single.push_back(t.single);
    fullTotal.push_back(t.full.total);
    fullP50.push_back(t.full.p50);
    fullP99.push_back(t.full.p99);
    beyondTotal.push_back(t.beyond.total);
    beyondP50.push_back(t.beyond.p50);
    beyondP99.push_back(t.beyond.p99);
  }
  const int serverConnections = platform.Connections();
  const DirectTimes direct = Direct(endpoint, calls);

  const double one = Median(single);
  const int rounds = (calls + kWorkers - 1) / kWorkers;
  std::printf("platform delay %d ms; %d sessions, medians; platform connections %d over the sessions\n", delayMs,
              sessions, serverConnections);
  std::printf("%-22s %10s %10s %10s %14s\n", "", "p50", "p99", "total", "ratio to one");
  std::printf("%-22s %10s %10s %7.1f ms %13.2fx\n", "one call", "", "", one, 1.0);
  std::printf("%-22s %7.1f ms %7.1f ms %7.1f ms %13.2fx   (1 round)\n", "64 calls at once", Median(fullP50),
              Median(fullP99), Median(fullTotal), Median(fullTotal) / one);
  char label[32];
  std::snprintf(label, sizeof label, "%d calls at once", calls);
  std::printf("%-22s %7.1f ms %7.1f ms %7.1f ms %13.2fx   (%d round%s: at least %.2fx; %.2fx of that)\n", label,
              Median(beyondP50), Median(beyondP99), Median(beyondTotal), Median(beyondTotal) / one, rounds,
              rounds == 1 ? "" : "s", static_cast<double>(rounds), Median(beyondTotal) / (rounds * one));
  std::printf("64 at once over the sessions: %.1f-%.1f ms; %d at once: %.1f-%.1f ms\n",
              *std::min_element(fullTotal.begin(), fullTotal.end()), *std::max_element(fullTotal.begin(), fullTotal.end()),
              calls, *std::min_element(beyondTotal.begin(), beyondTotal.end()),
              *std::max_element(beyondTotal.begin(), beyondTotal.end()));
  std::printf("direct REST request: one %.1f ms; 64 at once %.1f ms (%.2fx); %d at once %.1f ms (%.2fx)\n",
              direct.single, direct.full, direct.full / direct.single, calls, direct.beyond,
              direct.beyond / direct.single);
  return 0;
}
