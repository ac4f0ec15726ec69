#pragma once
// What the local-connect benchmarks share: their command-line options and the program itself,
// forwarding the component "db" through the fake platform's port-forward streams.

#include <memory>
#include <string>

#include "support/child_process.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"

namespace bench {

// The value after `name` on the command line, or `fallback`.
std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback);

// local-connect in the background, with a home of its own, its streams relaying to `target` on
// 127.0.0.1; ends the benchmark when it does not start. The platform logs no messages.
class Forwarder {
 public:
  Forwarder(support::FakePlatform& platform, unsigned short target, const std::string& binary);
  ~Forwarder();
  unsigned short Port() const { return port_; }
  pid_t Pid() const { return child_->Pid(); }

 private:
  support::TempDir home_;
  std::unique_ptr<support::ChildProcess> child_;
  unsigned short port_ = 0;
};

}  // namespace bench
