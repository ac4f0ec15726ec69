#include "mcp/tools.hpp"

#include "base/descriptor_io.hpp"
#include "internal/version/version.hpp"
#include "mcp/catalogue.hpp"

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
  // The rows returned are the catalogue's: the server has each tool's name and annotations in its
  // definition.
  RegisterTools(server, rt);
  return server;
}

vandrel::Error Serve(const vandrel::Context& ctx, const Runtime& rt) {
  // A client that goes away must end the session with a write error, not kill the process.
  vandrel::IgnoreBrokenPipes();
  RuntimeTools tools(rt);
  return NewServer(tools).Run(ctx, 0, 1);
}

}  // namespace mcp
