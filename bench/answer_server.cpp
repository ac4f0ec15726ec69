// Answers every request with one answer prepared before listening: N generated stages in a
// shuffled order, the same bytes each time, so that a benchmark beside curl measures the client
// and not the server, and a table's sort does its whole work.
//   bench_answer_server N [filled]   (prints its address, then runs until interrupted; "filled"
//                                     gives every stage a display name and an outpost address)

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "support/http_server.hpp"
#include "support/platform_data.hpp"
#include "vandrel/json_writer.hpp"

namespace {

// Texts of the length real ones have, so that the answer weighs what a full list weighs.
void FillEveryField(nlohmann::json& stages) {
  for (std::size_t i = 0; i < stages.size(); ++i) {
    nlohmann::json& stage = stages[i];
    stage["display_name"] = "Stage " + std::to_string(i) + " (team " + std::to_string(i % 40) + ")";
    stage["outpost_uri"] = "https://outpost-" + std::to_string(i % 16) + ".example.invalid/" +
                           stage["name"].get<std::string>();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool filled = argc == 3 && std::strcmp(argv[2], "filled") == 0;
  if ((argc != 2 && !filled) || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: bench_answer_server STAGES [filled]\n");
    return 2;
  }
  nlohmann::json stages = support::GeneratedStages(std::atoi(argv[1]));
  // A fixed seed: every run lists the same order.
  std::mt19937 order(1);
  std::shuffle(stages.begin(), stages.end(), order);
  if (filled) FillEveryField(stages);
  const support::Answer answer = support::Answer::Json(200, vandrel::WriteJson(stages).value);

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
