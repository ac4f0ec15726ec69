#pragma once
// The settings baked in at build time.

#include <string>

namespace version {

// The program's version ("local-dev" unless the build names one).
const std::string& Version();
// The source commit the binary was built from; may be empty.
const std::string& Commit();
// The build's time stamp; may be empty.
const std::string& Time();
// The download site asked for the latest published version.
const std::string& DownloadSite();
// The user agent of the MCP server's own API client: "Vandrel-MCP/" followed by the version.
std::string MCPAgent();

}  // namespace version
