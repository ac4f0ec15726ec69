#pragma once
// Reaching into a running component: the exec and port-forward endpoints the platform makes, and
// a one-shot command whose output is collected (files.hpp writes and reads files with one). The
// stream carries nothing from the client, ever: no input, no resize, no keepalive.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/record.hpp"

namespace operations {

struct ExecEndpointOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
  std::vector<std::string> Command;  // the program and its arguments; required
  bool TTY = false;
  std::string APIEndpoint;  // the platform's API base address, scheme included
};

struct PortForwardEndpointOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
  std::optional<std::int32_t> Port;  // none: the component's one port
  std::string APIEndpoint;
};

#define OPERATIONS_EXEC_ENDPOINT_FIELDS(REQ, OPT) \
  REQ(Endpoint, "endpoint", std::string)          \
  REQ(WsURI, "ws_uri", std::string)               \
  REQ(TTY, "tty", bool)
VANDREL_RECORD(ExecEndpoint, OPERATIONS_EXEC_ENDPOINT_FIELDS)

#define OPERATIONS_PORT_FORWARD_ENDPOINT_FIELDS(REQ, OPT) \
  REQ(Endpoint, "endpoint", std::string)                  \
  REQ(WsURI, "ws_uri", std::string)                       \
  REQ(Port, "port", std::int32_t)
VANDREL_RECORD(PortForwardEndpoint, OPERATIONS_PORT_FORWARD_ENDPOINT_FIELDS)

// Error: the error text the platform sent; set only when it is not empty.
#define OPERATIONS_EXEC_SESSION_RESULT_FIELDS(REQ, OPT) \
  REQ(Stdout, "stdout", std::string)                    \
  REQ(Stderr, "stderr", std::string)                    \
  OPT(Error, "error", std::string)
VANDREL_RECORD(ExecSessionResult, OPERATIONS_EXEC_SESSION_RESULT_FIELDS)

// The exec request, then the stream's address; connects to nothing. The request goes out before
// the address is formed, so an unusable APIEndpoint shows only after the platform made the endpoint.
Result<ExecEndpoint> CreateExecEndpoint(const Ctx& ctx, const Client& client, ExecEndpointOptions o);
// The exec request, then the stream until it ends: the output of the command, or the context's
// error once the context ends.
Result<ExecSessionResult> ExecSession(const Ctx& ctx, const Client& client, ExecEndpointOptions o);
Result<PortForwardEndpoint> CreatePortForwardEndpoint(const Ctx& ctx, const Client& client,
                                                      PortForwardEndpointOptions o);

// The stream address for `wsUri` below the API endpoint: the scheme turned to "ws" or "wss", the
// endpoint's own path kept in front of the uri, one "/" between them.
Result<std::string> websocketEndpoint(const std::string& apiEndpoint, const std::string& wsUri);

}  // namespace operations
