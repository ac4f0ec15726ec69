// The resident memory of a long follow: "logs component --follow" against a platform whose every
// poll brings four new lines of one time, and gives the four of the time before again, as a
// platform does when asked from the newest time shown. The program's resident memory after the
// first 100 polls and after the last should stay within 10% of each other. Run it on a build
// without sanitizers, or with their quarantine of freed memory off: it grows on its own.
//   bench_follow_memory [polls]   (default 2000; at 100 ms a poll, some four minutes; bench/follow_memory.sh
//                                  builds and runs it on a release build)

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "process_memory.hpp"
#include "support/child_process.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "vandrel/timestamp.hpp"

namespace {

// The four lines of poll `poll`, one second after those of the poll before.
std::string Group(int poll) {
  const std::string time = vandrel::Timestamp::FromUnix(1714557600 + poll).Format().value;
  std::string entries;
  for (int i = 0; i < 4; ++i) {
    entries += (i == 0 ? "" : ",") + std::string(R"({"timestamp":")") + time + R"(","component":"web","log":"poll )" +
               std::to_string(poll) + " line " + std::to_string(i) + R"( of a stack trace printed at once"})";
  }
  return entries;
}

// Waits for `count` requests, 10 minutes at most.
bool WaitForPolls(const std::atomic<int>& polls, int count) {
  for (int i = 0; i < 60000 && polls < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return polls >= count;
}

}  // namespace

int main(int argc, char** argv) {
  const int polls = argc > 1 ? std::stoi(argv[1]) : 2000;
  support::FakePlatform platform;
  platform.Start();
  std::atomic<int> seen{0};
  platform.Handle("GET", "/v1/pipeline/projects/p1/stages/dev/components/web/logs",
                  [&seen](const support::RecordedRequest&) {
                    const int poll = seen++;
                    std::string entries = poll == 0 ? Group(0) : Group(poll - 1) + "," + Group(poll);
                    return support::Answer::Json(200, R"({"total":)" + std::to_string(poll == 0 ? 4 : 8) +
                                                          R"(,"entries":[)" + entries + "]}");
                  });
  support::TempDir home;
  support::ChildOptions options;
  options.args = {"logs", "component", "web", "-p", "p1", "-s", "dev", "--follow", "--access-key", "k:s"};
  options.env = {{"CONFIGS.DEFAULT.ENDPOINT", platform.Address() + "/v1"}};
  options.home = home.Path();
  // A sanitized build can be measured with its quarantine off (ASAN_OPTIONS=quarantine_size_mb=0).
  if (const char* asan = std::getenv("ASAN_OPTIONS")) options.env["ASAN_OPTIONS"] = asan;
  support::ChildProcess child(VANDREL_BINARY, options);
  if (!WaitForPolls(seen, 100)) {
    std::fprintf(stderr, "bench_follow_memory: the follow did not reach 100 polls\n");
    return 1;
  }
  const long early = bench::StatusKiB(child.Pid(), "VmRSS:");
  const bool finished = WaitForPolls(seen, polls);
  const long late = bench::StatusKiB(child.Pid(), "VmRSS:");
  child.Signal(SIGINT);
  child.Wait(std::chrono::seconds(5));
  platform.Stop();
  if (!finished) {
    std::fprintf(stderr, "bench_follow_memory: the follow stopped after %d polls\n", seen.load());
    return 1;
  }
  const double growth = 100.0 * (static_cast<double>(late) - early) / early;
  std::printf("resident memory of logs --follow: %.1f MiB after 100 polls, %.1f MiB after %d (%+.1f%%): %s\n",
              early / 1024.0, late / 1024.0, polls, growth, growth <= 10.0 ? "within 10%" : "grew by more than 10%");
  return growth <= 10.0 ? 0 : 1;
}
