/*
 * Builds the mcp group command with its own long help text, and Init passes it to the shared group
 * set-up.
 */
#include "commands/mcp/context_cmd.hpp"

#include "commands/group.hpp"
#include "internal/version/version.hpp"

namespace mcp {

namespace {

cli::CommandInfo mcpInfo() {
  cli::CommandInfo info = commands::GroupInfo("mcp", "Run Vandrel as a Model Context Protocol (MCP) server");
  info.long_help =
      "EXPERIMENTAL: This command exposes the Vandrel platform's operations as MCP tools, so that agents "
      "(Claude, Cursor, VS Code, ...) can drive the platform through the same API that the command line uses.\n"
      "\n"
      "Works best with the Vandrel Skills.\n"
      "You can download from here: " +
      version::DownloadSite() + "/ai/agent-skills";
  return info;
}

}  // namespace

// Initialised before main, so mcpInfo and the DownloadSite call in it must not depend on set-up
// done later.
cli::Command Context{mcpInfo()};

void Init() { commands::InitGroup(Context); }

}  // namespace mcp
