// local-connect under load: N connections at once, each sending M MiB of its own pattern to an
// echo server and reading it back byte for byte, while one more client drops its connection in
// the middle of a transfer; then one more exchange shows the listener still serves. The
// program's resident memory is sampled throughout and its peak printed.
//   bench_local_connect_load [--connections N] [--mib M] [--binary PATH]

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "forwarder.hpp"
#include "process_memory.hpp"
#include "support/echo_server.hpp"
#include "support/tcp_service.hpp"

namespace {

std::string Pattern(size_t size, unsigned seed) {
  std::string text(size, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char& c : text) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return text;
}

// Sends `data` while reading it back; true when every byte came back as sent. With `dropAfter`
// short of the whole, the client goes away once that much came back, its writer still sending.
bool RoundTrip(unsigned short port, const std::string& data, size_t dropAfter) {
  const int fd = support::ConnectLoopback(port);
  if (fd < 0) return false;
  timeval timeout{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::thread writer([&] {
    for (size_t at = 0; at < data.size(); at += 64 * 1024) {
      if (!support::SendAll(fd, data.data() + at, std::min<size_t>(64 * 1024, data.size() - at))) return;
    }
  });
  const size_t want = std::min(data.size(), dropAfter);
  std::string back;
  back.reserve(want);
  std::vector<char> buffer(64 * 1024);
  while (back.size() < want) {
    const ssize_t n = read(fd, buffer.data(), std::min(buffer.size(), want - back.size()));
    if (n <= 0) break;
    back.append(buffer.data(), static_cast<size_t>(n));
  }
  // Ends the connection both ways: a writer still sending wakes with an error.
  if (want < data.size()) shutdown(fd, SHUT_RDWR);
  writer.join();
  close(fd);
  return back == data.substr(0, want);
}

}  // namespace

int main(int argc, char** argv) {
  const int connections = std::stoi(bench::Option(argc, argv, "--connections", "50"));
  const size_t mib = std::stoul(bench::Option(argc, argv, "--mib", "4"));
  signal(SIGPIPE, SIG_IGN);
  support::EchoServer echo;
  echo.Start();
  support::FakePlatform platform;
  platform.Start();
  auto forwarder = std::make_unique<bench::Forwarder>(platform, echo.Port(),
                                                      bench::Option(argc, argv, "--binary", VANDREL_BINARY));
  const unsigned short port = forwarder->Port();
  const pid_t pid = forwarder->Pid();
  const long idleKiB = bench::StatusKiB(pid, "VmRSS:");

  std::atomic<bool> sampling{true};
  std::atomic<long> sampledPeak{0};
  std::thread sampler([&] {
    while (sampling) {
      sampledPeak = std::max(sampledPeak.load(), bench::StatusKiB(pid, "VmRSS:"));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  const size_t bytes = mib * 1024 * 1024;
  const auto start = std::chrono::steady_clock::now();
  std::atomic<int> exact{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < connections; ++i) {
    clients.emplace_back([&, i] {
      if (RoundTrip(port, Pattern(bytes, static_cast<unsigned>(i)), bytes)) ++exact;
    });
  }
  std::atomic<bool> dropped{false};
  clients.emplace_back([&] { dropped = RoundTrip(port, Pattern(bytes, 999), bytes / 3); });
  for (std::thread& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool afterwards = RoundTrip(port, Pattern(64 * 1024, 1000), 64 * 1024);
  sampling = false;
  sampler.join();
  const long peakKiB = bench::StatusKiB(pid, "VmHWM:");
  const bool alive = kill(pid, 0) == 0;
  forwarder.reset();
  platform.Stop();
  echo.Stop();

  std::printf("%d connections at once, %zu MiB each both ways, one more dropped after a third: %.2f s\n",
              connections, mib, seconds);
  std::printf("byte-exact: %d of %d; dropped client's part exact: %s; served afterwards: %s; still running: %s\n",
              exact.load(), connections, dropped ? "yes" : "no", afterwards ? "yes" : "no", alive ? "yes" : "no");
  std::printf("resident memory of local-connect: idle %.1f MiB, peak %.1f MiB (sampled peak %.1f MiB)\n",
              idleKiB / 1024.0, peakKiB / 1024.0, sampledPeak / 1024.0);
  return exact == connections && dropped && afterwards && alive ? 0 : 1;
}
