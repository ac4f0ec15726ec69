/*
 * Turns the macros set by the build into functions. The texts live in function-local statics, made
 * at the first call, so other globals' initializers can use them too.
 */
#include "internal/version/version.hpp"

namespace version {

const std::string& Version() {
  static const std::string value = VANDREL_VERSION;
  return value;
}

const std::string& Commit() {
  static const std::string value = VANDREL_COMMIT;
  return value;
}

const std::string& Time() {
  static const std::string value = VANDREL_TIME;
  return value;
}

const std::string& DownloadSite() {
  static const std::string value = VANDREL_DOWNLOAD_SITE;
  return value;
}

// Returned by value because the text is joined anew on each call.
std::string MCPAgent() { return "Vandrel-MCP/" + Version(); }

// The macro must be a whole number, as std::chrono::seconds does not accept a floating-point
// count.
std::chrono::seconds ConnectLimit() { return std::chrono::seconds(VANDREL_CONNECT_LIMIT_SECONDS); }

std::chrono::seconds StallLimit() { return std::chrono::seconds(VANDREL_STALL_LIMIT_SECONDS); }

std::chrono::seconds StreamHandshakeLimit() { return std::chrono::seconds(VANDREL_STREAM_HANDSHAKE_SECONDS); }

std::chrono::seconds ConfigLockWait() { return std::chrono::seconds(VANDREL_CONFIG_LOCK_WAIT_SECONDS); }

}  // namespace version
