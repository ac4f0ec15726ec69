#pragma once
// The exec fixture shared by the exec tests: a client on the fake platform whose exec request
// answers with a stream of the test's own.

#include <functional>
#include <string>

#include "on_fake.hpp"
#include "operations/exec.hpp"

namespace exec_test {

using namespace std::chrono_literals;
using ops_test::Of;
using ops_test::Sent;
using support::WsSession;
using namespace operations;

const std::string kComponent = "/v1/pipeline/projects/p/stages/s/components/c";
const std::string kExec = kComponent + "/exec";

class Exec : public ops_test::OnFake {
 protected:
  std::string Api() const { return fake.Address() + "/v1"; }
  // The exec request answers with a stream that `script` drives.
  void ServeScripted(std::function<void(WsSession&)> script) {
    ReplyJson("POST", kExec, R"({"ws_uri":"/ws/exec/1","tty":true})");
    fake.Streams().Stream("/v1/ws/exec/1", std::move(script));
  }
  ExecEndpointOptions Ls() const { return {"p", "s", "c", {"ls", "-la"}, false, Api()}; }
};

}  // namespace exec_test
