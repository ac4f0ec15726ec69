#pragma once
// The server with its tools, and serving it on standard input and output.

#include "mcp/runtime.hpp"
#include "mcp/server.hpp"
#include "mcp/tool.hpp"
#include "base/context.hpp"
#include "base/error.hpp"

namespace mcp {

// The server named "vandrel" with the program's version and every tool family registered, in
// catalogue order.
Server NewServer(const ToolRuntime& rt);
// Serves NewServer on standard input and output, the tools on `rt`; see Server::Run for how it
// ends.
vandrel::Error Serve(const vandrel::Context& ctx, const Runtime& rt);

// The tool families; each adds its tools in catalogue order.
void registerWhoamiTools(Server& server, const ToolRuntime& rt);
void registerProjectTools(Server& server, const ToolRuntime& rt);
void registerProjectKeyTools(Server& server, const ToolRuntime& rt);
void registerInitTools(Server& server, const ToolRuntime& rt);
void registerStageTools(Server& server, const ToolRuntime& rt);
void registerComponentTools(Server& server, const ToolRuntime& rt);
void registerBuildTools(Server& server, const ToolRuntime& rt);
void registerReleaseTools(Server& server, const ToolRuntime& rt);
void registerConfigTools(Server& server, const ToolRuntime& rt);
void registerBackupTools(Server& server, const ToolRuntime& rt);
void registerLogTools(Server& server, const ToolRuntime& rt);
void registerNotificationTools(Server& server, const ToolRuntime& rt);
void registerValidateTools(Server& server, const ToolRuntime& rt);
void registerDeploymentTools(Server& server, const ToolRuntime& rt);
void registerSessionTools(Server& server, const ToolRuntime& rt);
void registerAutomationTools(Server& server, const ToolRuntime& rt);

}  // namespace mcp
