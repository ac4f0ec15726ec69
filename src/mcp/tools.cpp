#include "mcp/tools.hpp"

#include <csignal>

#include "internal/version/version.hpp"

namespace mcp {

Server NewServer(const ToolRuntime& rt) {
  Server server("vandrel", version::Version());
  // In catalogue order; each family that exists is called here, in its place.
  registerWhoamiTools(server, rt);
  registerProjectTools(server, rt);
  registerProjectKeyTools(server, rt);
  registerInitTools(server, rt);
  registerStageTools(server, rt);
  registerComponentTools(server, rt);
  registerBuildTools(server, rt);
  registerReleaseTools(server, rt);
  return server;
}

vandrel::Error Serve(const vandrel::Context& ctx, const ToolRuntime& rt) {
  // A client that goes away must end the session with a write error, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  return NewServer(rt).Run(ctx, 0, 1);
}

}  // namespace mcp
