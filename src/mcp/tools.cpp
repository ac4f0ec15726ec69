#include "mcp/tools.hpp"

#include "internal/version/version.hpp"
#include "utils/signals.hpp"

namespace mcp {

namespace {

// The tools' view of the runtime.
class RuntimeTools : public ToolRuntime {
 public:
  explicit RuntimeTools(const Runtime& rt) : rt_(rt), client_(rt.Client()) {}
  vandrel::APIClient& Client() const override { return *client_; }
  std::string Endpoint() const override { return rt_.Endpoint; }
  std::string Profile() const override { return rt_.Profile; }
  std::string AuthMethod() const override { return rt_.AuthMethod(); }

 private:
  const Runtime& rt_;
  std::shared_ptr<vandrel::APIClient> client_;
};

}  // namespace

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
  registerConfigTools(server, rt);
  registerBackupTools(server, rt);
  registerLogTools(server, rt);
  registerNotificationTools(server, rt);
  registerValidateTools(server, rt);
  registerDeploymentTools(server, rt);
  registerSessionTools(server, rt);
  registerAutomationTools(server, rt);
  return server;
}

vandrel::Error Serve(const vandrel::Context& ctx, const Runtime& rt) {
  // A client that goes away must end the session with a write error, not kill the process.
  utils::IgnoreBrokenPipes();
  RuntimeTools tools(rt);
  return NewServer(tools).Run(ctx, 0, 1);
}

}  // namespace mcp
