/*
 * Serves the build's version texts from macros. Each is a function-local static, so the returned
 * reference stays valid until the program's statics are destroyed at exit.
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

std::string MCPAgent() { return "Vandrel-MCP/" + Version(); }

}  // namespace version
