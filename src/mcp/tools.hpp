#pragma once
// The server with its tools, and serving it on standard input and output.

#include "mcp/runtime.hpp"
#include "mcp/server.hpp"
#include "mcp/tool.hpp"
#include "base/context.hpp"
#include "base/error.hpp"

namespace mcp {

// The server named "vandrel" with the program's version and every tool family's tools registered
// (RegisterTools, catalogue.cpp).
Server NewServer(const ToolRuntime& rt);
// Serves NewServer on standard input and output, the tools on `rt`; see Server::Run for how it
// ends.
vandrel::Error Serve(const vandrel::Context& ctx, const Runtime& rt);

// The tool families, each in the tools_*.cpp named after it (the log and the notification
// families share tools_logs.cpp); each adds its tools, every one with its catalogue row, in its
// own fixed order. RegisterTools calls them in the catalogue's order.
void registerWhoamiTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerProjectTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerProjectKeyTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerInitTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerStageTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerComponentTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerBuildTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerReleaseTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerConfigTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerBackupTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerLogTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerNotificationTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerValidateTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerDeploymentTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerSessionTools(ToolRegistry& tools, const ToolRuntime& rt);
void registerAutomationTools(ToolRegistry& tools, const ToolRuntime& rt);

}  // namespace mcp
