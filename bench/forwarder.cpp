/*
 * Starts the program as a child process against the fake platform and learns from its output which
 * local port it listens on. The stream must be served before the child starts, and the constructor
 * returns only once the port is known, so callers can connect right away.
 */
#include "forwarder.hpp"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "re2/re2.h"
#include "support/port_forward_stream.hpp"

namespace bench {

std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback) {
  // Steps over name and value pairs; a last name without a value is not looked at and gives the
  // fallback.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (argv[i] == name) return argv[i + 1];
  }
  return fallback;
}

Forwarder::Forwarder(support::FakePlatform& platform, unsigned short target, const std::string& binary) {
  platform.Streams().LogMessages(false);
  support::ServePortForward(platform, "/v1/pipeline/projects/bench/stages/qa/components/db/port-forward", "/v1",
                            {target, false, false});
  support::ChildOptions options;
  options.args = {"local-connect", "db", "8080", "-p", "bench", "-s", "qa", "--access-key", "k:s"};
  options.env = {{"CONFIGS.DEFAULT.ENDPOINT", platform.Address() + "/v1"}};
  options.home = home_.Path();
  child_ = std::make_unique<support::ChildProcess>(binary, options);
  int port = 0;
  // The match runs only after the wait has succeeded, so the line is already there to search.
  if (!child_->WaitForOutput(" are forwarded to ", std::chrono::seconds(10)) ||
      !RE2::PartialMatch(child_->Out(), R"(Connections to 127\.0\.0\.1:(\d+) )", &port)) {
    std::fprintf(stderr, "local-connect did not start: %s%s\n", child_->Out().c_str(), child_->Err().c_str());
    std::exit(1);
  }
  port_ = static_cast<unsigned short>(port);
}

Forwarder::~Forwarder() {
  child_->Signal(SIGTERM);
  child_->Wait(std::chrono::seconds(5));
}

}  // namespace bench
