// The MCP server with every tool, on standard input and output, for protocol tests run with a
// client of their own: its API client's one server is MCP_TEST_ENDPOINT (an unreachable loopback
// port when unset), with access-key authentication reported and profile "default".

#include <cstdlib>
#include <string>

#include "mcp/tools.hpp"

namespace {

struct TestRuntime : mcp::ToolRuntime {
  std::shared_ptr<vandrel::APIClient> client;
  std::string endpoint;

  vandrel::APIClient& Client() const override { return *client; }
  std::string Endpoint() const override { return endpoint; }
  std::string Profile() const override { return "default"; }
  std::string AuthMethod() const override { return "access-key"; }
};

}  // namespace

int main() {
  TestRuntime rt;
  const char* endpoint = std::getenv("MCP_TEST_ENDPOINT");
  rt.endpoint = endpoint ? endpoint : "http://127.0.0.1:9/v1";
  auto cfg = vandrel::NewConfiguration();
  cfg->Servers = {{rt.endpoint, "", {}}};
  cfg->DefaultHeader["Authorization"] = "access-key test:secret";
  rt.client = vandrel::NewAPIClient(cfg);
  vandrel::Error err = mcp::Serve(vandrel::Context(), rt);
  return mcp::IsNormalShutdown(err) ? 0 : 1;
}
