// Throughput of each direction, of an echo with both directions at once, and round-trip latency
// of local-connect through the fake platform's port-forward stream, beside a direct WebSocket
// client on the same stream, in the same run. Both clients send their bytes in binary messages
// of 1,024 bytes, the most the protocol lets local-connect send.
//   bench_local_connect [--bytes MiB] [--rounds N] [--runs N] [--binary PATH]

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_target.hpp"
#include "forwarder.hpp"
#include "support/port_forward_stream.hpp"
#include "support/tcp_service.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMessage = 1024;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

class Client {
 public:
  virtual ~Client() = default;
  // Send and Receive may run on two threads at once, one each.
  virtual void Send(const char* data, size_t size) = 0;
  // Some bytes, at least one.
  virtual size_t Receive(char* buffer, size_t size) = 0;

  void ReceiveExactly(char* buffer, size_t size) {
    while (size > 0) {
      const size_t n = Receive(buffer, size);
      buffer += n;
      size -= n;
    }
  }
};

// A TCP client of local-connect's listener.
class TcpClient final : public Client {
 public:
  explicit TcpClient(unsigned short port) : fd_(support::ConnectLoopback(port)) {
    if (fd_ < 0) Fail("cannot connect to local-connect");
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    timeval timeout{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~TcpClient() override { close(fd_); }
  void Send(const char* data, size_t size) override {
    if (!support::SendAll(fd_, data, size)) Fail("local-connect stopped taking bytes");
  }
  size_t Receive(char* buffer, size_t size) override {
    const ssize_t n = read(fd_, buffer, size);
    if (n <= 0) Fail("local-connect ended the connection");
    return static_cast<size_t>(n);
  }

 private:
  int fd_;
};

// A WebSocket client straight on the fake platform's stream.
class WsClient final : public Client {
 public:
  WsClient(unsigned short port, const std::string& path) : ws_(io_) {
    boost::asio::ip::tcp::endpoint at(boost::asio::ip::make_address("127.0.0.1"), port);
    ws_.next_layer().connect(at);
    ws_.next_layer().set_option(boost::asio::ip::tcp::no_delay(true));
    ws_.handshake("127.0.0.1:" + std::to_string(port), path);
    ws_.binary(true);
    ws_.auto_fragment(false);
  }
  void Send(const char* data, size_t size) override {
    for (size_t at = 0; at < size; at += kMessage) {
      ws_.write(boost::asio::buffer(data + at, std::min(kMessage, size - at)));
    }
  }
  size_t Receive(char* buffer, size_t size) override {
    while (in_.size() == 0) ws_.read(in_);
    const size_t n = boost::asio::buffer_copy(boost::asio::buffer(buffer, size), in_.data());
    in_.consume(n);
    return n;
  }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer in_;
};

struct Figures {
  double upload = 0;    // MiB/s, client to target
  double download = 0;  // MiB/s, target to client
  double echo = 0;      // MiB/s sent and received back at once
  double medianMicros = 0;
  double p99Micros = 0;
};

// Opens a client whose stream is ready for `mode`.
std::unique_ptr<Client> Ready(const std::function<std::unique_ptr<Client>()>& open, char mode, uint64_t count) {
  std::unique_ptr<Client> client = open();
  const std::string header = bench::TargetHeader(mode, count);
  client->Send(header.data(), header.size());
  char ready = 0;
  client->ReceiveExactly(&ready, 1);
  if (ready != 'r') Fail("the target did not answer");
  return client;
}

double MiBPerSecond(size_t bytes, Clock::time_point start) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0) / std::chrono::duration<double>(Clock::now() - start).count();
}

Figures Measure(const std::function<std::unique_ptr<Client>()>& open, size_t bytes, int rounds) {
  Figures figures;
  std::vector<char> buffer(64 * 1024, 'y');
  {
    std::unique_ptr<Client> client = Ready(open, 'e', 0);
    char message[64];
    std::memset(message, 'x', sizeof message);
    std::vector<double> micros;
    for (int i = -10; i < rounds; ++i) {
      const auto start = Clock::now();
      client->Send(message, sizeof message);
      client->ReceiveExactly(message, sizeof message);
      if (i >= 0) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    figures.medianMicros = micros[micros.size() / 2];
    figures.p99Micros = micros[micros.size() * 99 / 100];
  }
  {
    std::unique_ptr<Client> client = Ready(open, 'u', bytes);
    const auto start = Clock::now();
    for (size_t sent = 0; sent < bytes; sent += buffer.size()) {
      client->Send(buffer.data(), std::min(buffer.size(), bytes - sent));
    }
    char done = 0;
    client->ReceiveExactly(&done, 1);
    figures.upload = MiBPerSecond(bytes, start);
  }
  {
    std::unique_ptr<Client> client = Ready(open, 'd', bytes);
    const auto start = Clock::now();
    client->Send("g", 1);
    for (size_t got = 0; got < bytes;) got += client->Receive(buffer.data(), std::min(buffer.size(), bytes - got));
    figures.download = MiBPerSecond(bytes, start);
  }
  {
    std::unique_ptr<Client> client = Ready(open, 'e', 0);
    std::vector<char> back(buffer.size());
    const auto start = Clock::now();
    std::thread writer([&] {
      for (size_t sent = 0; sent < bytes; sent += buffer.size()) {
        client->Send(buffer.data(), std::min(buffer.size(), bytes - sent));
      }
    });
    for (size_t got = 0; got < bytes;) got += client->Receive(back.data(), std::min(back.size(), bytes - got));
    figures.echo = MiBPerSecond(bytes, start);
    writer.join();
  }
  return figures;
}

// Each figure the median of the runs' own, so that one run caught by the machine's load does not
// decide it.
Figures Median(std::vector<Figures> runs) {
  Figures median;
  for (double Figures::*field : {&Figures::upload, &Figures::download, &Figures::echo, &Figures::medianMicros,
                                 &Figures::p99Micros}) {
    std::sort(runs.begin(), runs.end(), [field](const Figures& a, const Figures& b) { return a.*field < b.*field; });
    median.*field = runs[runs.size() / 2].*field;
  }
  return median;
}

// User and system time of `pid` so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's name, which is in parentheses and may hold blanks.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string LoadAverage() {
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = std::stoul(bench::Option(argc, argv, "--bytes", "64"));
  const int rounds = std::stoi(bench::Option(argc, argv, "--rounds", "2000"));
  const int runs = std::max(1, std::stoi(bench::Option(argc, argv, "--runs", "3")));
  signal(SIGPIPE, SIG_IGN);
  bench::BenchTarget target;
  target.Start();
  support::FakePlatform platform;
  platform.Start();
  platform.Streams().Stream("/direct", support::PortForwardStream({target.Port(), false, false}));
  const size_t bytes = mib * 1024 * 1024;
  const std::string loadBefore = LoadAverage();
  std::vector<Figures> directRuns, forwardedRuns;
  double cpuSeconds = 0;
  {
    bench::Forwarder forwarder(platform, target.Port(), bench::Option(argc, argv, "--binary", VANDREL_BINARY));
    // Interleaved, so that a change in the machine's load touches both alike.
    for (int run = 0; run < runs; ++run) {
      directRuns.push_back(Measure([&] { return std::make_unique<WsClient>(platform.Port(), "/direct"); }, bytes, rounds));
      forwardedRuns.push_back(Measure([&] { return std::make_unique<TcpClient>(forwarder.Port()); }, bytes, rounds));
    }
    cpuSeconds = CpuSeconds(forwarder.Pid());
  }
  const Figures direct = Median(directRuns);
  const Figures forwarded = Median(forwardedRuns);

  std::printf("%zu MiB each way, then echoed (both ways at once), in messages of %zu bytes; %d round trips of 64 bytes\n",
              mib, kMessage, rounds);
  std::printf("median of %d interleaved runs; load average %s before, %s after\n", runs, loadBefore.c_str(),
              LoadAverage().c_str());
  std::printf("%-17s %13s %15s %11s %14s %11s\n", "", "upload MiB/s", "download MiB/s", "echo MiB/s", "median RTT us",
              "p99 RTT us");
  for (const auto& [name, f] : {std::pair<const char*, Figures>{"direct websocket", direct}, {"local-connect", forwarded}}) {
    std::printf("%-17s %13.1f %15.1f %11.1f %14.1f %11.1f\n", name, f.upload, f.download, f.echo, f.medianMicros,
                f.p99Micros);
  }
  std::printf("throughput ratio (local-connect / direct): upload %.2f, download %.2f, echo %.2f\n",
              forwarded.upload / direct.upload, forwarded.download / direct.download, forwarded.echo / direct.echo);
  // The program's own work, which the machine's load does not change much.
  std::printf("local-connect's CPU time over all runs: %.2f s (%.1f ms per MiB moved)\n", cpuSeconds,
              cpuSeconds * 1000 / (static_cast<double>(runs) * 4 * static_cast<double>(mib)));
  std::printf("added round trip: median %.1f us, p99 %.1f us\n", forwarded.medianMicros - direct.medianMicros,
              forwarded.p99Micros - direct.p99Micros);
  platform.Stop();
  target.Stop();
  return 0;
}
