// Answers every request with one answer prepared before listening: N generated stages, the same
// bytes each time, so that a benchmark beside curl measures the client and not the server.
//   bench_answer_server N   (prints its address, then runs until interrupted)

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/http_server.hpp"
#include "support/platform_data.hpp"
#include "vandrel/json_writer.hpp"

int main(int argc, char** argv) {
  if (argc != 2 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: bench_answer_server STAGES\n");
    return 2;
  }
  const support::Answer answer = support::Answer::Json(200, vandrel::WriteJson(support::GeneratedStages(std::atoi(argv[1]))).text);

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's threads start

  support::HttpServer server([&answer](const support::RecordedRequest&) { return answer; });
  server.Start();
  std::printf("Answering on http://127.0.0.1:%u/v1\n", server.Port());
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  server.Stop();
  return 0;
}
