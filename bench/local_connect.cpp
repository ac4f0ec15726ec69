// Throughput and round-trip latency of local-connect through the fake platform's port-forward
// stream, beside a direct connection to the same echo server, in the same run.
//   bench_local_connect [--bytes MiB] [--rounds N] [--binary PATH]

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "re2/re2.h"
#include "support/child_process.hpp"
#include "support/echo_server.hpp"
#include "support/port_forward_stream.hpp"
#include "support/process_runner.hpp"
#include "support/tcp_service.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double mibPerSecond = 0;
  double medianMicros = 0;
  double p99Micros = 0;
};

int Connect(unsigned short port) {
  const int fd = support::ConnectLoopback(port);
  if (fd < 0) {
    std::fprintf(stderr, "cannot connect to port %u\n", port);
    std::exit(1);
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

bool ReadExactly(int fd, char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, buffer, size);
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

Figures Measure(unsigned short port, size_t bytes, int rounds) {
  Figures figures;
  {
    const int fd = Connect(port);
    char message[64];
    std::memset(message, 'x', sizeof message);
    std::vector<double> micros;
    // The first exchange of a forwarded connection also waits for its stream to open.
    for (int i = -10; i < rounds; ++i) {
      const auto start = Clock::now();
      if (!support::SendAll(fd, message, sizeof message) || !ReadExactly(fd, message, sizeof message)) {
        std::fprintf(stderr, "round trip failed on port %u\n", port);
        std::exit(1);
      }
      if (i >= 0) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    close(fd);
    std::sort(micros.begin(), micros.end());
    figures.medianMicros = micros[micros.size() / 2];
    figures.p99Micros = micros[micros.size() * 99 / 100];
  }
  {
    const int fd = Connect(port);
    // One exchange first, so that the stream is open before the clock starts.
    char probe = 'p';
    if (!support::SendAll(fd, &probe, 1) || !ReadExactly(fd, &probe, 1)) std::exit(1);
    const auto start = Clock::now();
    std::thread writer([fd, bytes] {
      std::string chunk(64 * 1024, 'y');
      for (size_t sent = 0; sent < bytes; sent += chunk.size()) {
        if (!support::SendAll(fd, chunk.data(), std::min(chunk.size(), bytes - sent))) return;
      }
    });
    std::vector<char> buffer(64 * 1024);
    size_t got = 0;
    while (got < bytes) {
      const ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    close(fd);
    if (got < bytes) {
      std::fprintf(stderr, "only %zu of %zu bytes came back on port %u\n", got, bytes, port);
      std::exit(1);
    }
    figures.mibPerSecond = static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds;
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  size_t mib = 64;
  int rounds = 2000;
  std::string binary = VANDREL_BINARY;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--bytes") == 0) {
      mib = static_cast<size_t>(std::atol(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--rounds") == 0) {
      rounds = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--binary") == 0) {
      binary = argv[i + 1];
    }
  }
  signal(SIGPIPE, SIG_IGN);
  support::EchoServer echo;
  echo.Start();
  support::FakePlatform platform;
  platform.Start();
  support::ServePortForward(platform, "/v1/pipeline/projects/bench/stages/qa/components/db/port-forward", "/v1",
                            {echo.Port(), false, false});
  support::TempDir home;
  support::ChildOptions options;
  options.args = {"local-connect", "db", "8080", "-p", "bench", "-s", "qa", "--access-key", "k:s"};
  options.env = {{"CONFIGS.DEFAULT.ENDPOINT", platform.Address() + "/v1"}};
  options.home = home.Path();
  support::ChildProcess child(binary, options);
  int port = 0;
  if (!child.WaitForOutput(" are forwarded to ", std::chrono::seconds(10)) ||
      !RE2::PartialMatch(child.Out(), R"(Connections to 127\.0\.0\.1:(\d+) )", &port)) {
    std::fprintf(stderr, "local-connect did not start: %s%s\n", child.Out().c_str(), child.Err().c_str());
    return 1;
  }

  const size_t bytes = mib * 1024 * 1024;
  const Figures direct = Measure(echo.Port(), bytes, rounds);
  const Figures forwarded = Measure(static_cast<unsigned short>(port), bytes, rounds);
  child.Signal(SIGTERM);
  child.Wait(std::chrono::seconds(5));

  std::printf("%zu MiB each way for throughput, %d round trips of 64 bytes for latency\n", mib, rounds);
  std::printf("%-14s %12s %14s %14s\n", "", "MiB/s", "median RTT us", "p99 RTT us");
  std::printf("%-14s %12.1f %14.1f %14.1f\n", "direct", direct.mibPerSecond, direct.medianMicros, direct.p99Micros);
  std::printf("%-14s %12.1f %14.1f %14.1f\n", "local-connect", forwarded.mibPerSecond, forwarded.medianMicros,
              forwarded.p99Micros);
  std::printf("ratio (local-connect / direct): throughput %.3f, median RTT %.1fx, p99 RTT %.1fx\n",
              forwarded.mibPerSecond / direct.mibPerSecond, forwarded.medianMicros / direct.medianMicros,
              forwarded.p99Micros / direct.p99Micros);
  platform.Stop();
  echo.Stop();
  return 0;
}
