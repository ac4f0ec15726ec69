#pragma once
// The settings fixed at build time. Each program compiles them in at its final link
// (build_settings.cpp, see the top CMakeLists.txt): the program its configured values, the test
// programs the tests' own.

#include <chrono>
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

// How long a REST exchange may take to connect (TCP and TLS), and then go without receiving
// anything.
std::chrono::seconds ConnectLimit();
std::chrono::seconds StallLimit();
// How long a stream's connection, and then the answer to its opening request, may each take.
std::chrono::seconds StreamHandshakeLimit();
// How long a write of the configuration file or a renewal waits for the lock beside it.
std::chrono::seconds ConfigLockWait();

}  // namespace version
