#pragma once
// The session tools' fixture: an MCP session on the fake platform whose exec request answers with
// a stream of the test's own.

#include <functional>
#include <string>

#include "tool_session.hpp"

namespace session_tools_test {

using mcp_test::Text;
using nlohmann::json;
using support::Answer;
using support::WsSession;

const std::string kComponent = "/v1/pipeline/projects/p/stages/s/components/c";
const std::string kExec = kComponent + "/exec";
constexpr const char* kFffd = "\xef\xbf\xbd";

class SessionToolsTest : public mcp_test::ToolSession {
 protected:
  // The exec request answers with a stream that `script` drives.
  void ServeScripted(std::function<void(WsSession&)> script) {
    fake.Script("POST", kExec, Answer::Json(200, R"({"ws_uri":"/ws/exec/abc"})"));
    fake.Streams().Stream("/v1/ws/exec/abc", std::move(script));
  }
  std::string Ws() const { return "ws" + fake.Address().substr(4); }
  // The latest exec or endpoint request; the stream's upgrade is recorded after it.
  support::RecordedRequest LastPost() const {
    auto requests = fake.Requests();
    for (auto r = requests.rbegin(); r != requests.rend(); ++r) {
      if (r->method == "POST") return *r;
    }
    ADD_FAILURE() << "no POST";
    return {};
  }
};

}  // namespace session_tools_test
