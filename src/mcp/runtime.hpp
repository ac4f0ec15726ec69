#pragma once
// The MCP server's shared state, made once before serving: the active endpoint and configuration,
// and an API client of its own whose transport adds the credentials (an access key given to the
// server, or the stored ones) and renews a login session on a 401. Read-only once made.

#include <memory>
#include <string>

#include "utils/settings/config_store.hpp"
#include "vandrel/client.hpp"
#include "base/error.hpp"
#include "base/result.hpp"

namespace mcp {

class tokenSource;

class Runtime {
 public:
  std::string Endpoint;  // the active endpoint as configured
  std::string Profile;   // the active configuration's name

  std::shared_ptr<vandrel::APIClient> Client() const { return client; }
  // "access-key" when the credentials are an access key, given or stored; else "login".
  std::string AuthMethod() const;

 private:
  friend vandrel::Result<std::shared_ptr<Runtime>> NewRuntime(const std::string& accessKey, utils::ConfigStore& store);
  std::shared_ptr<vandrel::APIClient> client;
  std::shared_ptr<tokenSource> ts;
};

// `accessKey` as ResolveAccessKey gave it; empty: the credentials stored in `store`. A login
// session needs its identity provider now, for renewal later; an access key needs no network.
// An error is one of start-up: serving must not begin.
vandrel::Result<std::shared_ptr<Runtime>> NewRuntime(const std::string& accessKey, utils::ConfigStore& store = utils::Config());

}  // namespace mcp
