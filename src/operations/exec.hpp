#pragma once
// Reaching into a running component: the exec and port-forward endpoints the platform makes, a
// one-shot command whose output is collected, and files written and read through a shell command
// line. The stream carries nothing from the client, ever: no input, no resize, no keepalive.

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

// At most this many bytes go into a component in one copy.
inline constexpr std::size_t kMaxCopyBytes = 262144;
// The default and the largest limit of one read.
inline constexpr std::int64_t kDefaultReadBytes = 262144;
inline constexpr std::int64_t kMaxReadBytes = 1048576;

struct CopyToComponentOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
  std::string Path;     // absolute, in the component
  std::string Content;  // bytes, at most kMaxCopyBytes
  std::string Mode;     // optional: three or four octal digits
  std::string APIEndpoint;
};

struct ReadFromComponentOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
  std::string Path;  // absolute, in the component
  std::int64_t MaxBytes = 0;  // zero or less: kDefaultReadBytes; at most kMaxReadBytes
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

struct ReadFromComponentResult {
  std::string Content;  // the bytes read, at most the limit
  std::int64_t Bytes = 0;
  bool Truncated = false;  // the file is longer than the limit
};

// The exec request, then the stream's address; connects to nothing. The request goes out before
// the address is formed, so an unusable APIEndpoint shows only after the platform made the endpoint.
Result<ExecEndpoint> CreateExecEndpoint(const Ctx& ctx, const Client& client, ExecEndpointOptions o);
// The exec request, then the stream until it ends: the output of the command, or the context's
// error once the context ends.
Result<ExecSessionResult> ExecSession(const Ctx& ctx, const Client& client, ExecEndpointOptions o);
Result<PortForwardEndpoint> CreatePortForwardEndpoint(const Ctx& ctx, const Client& client,
                                                      PortForwardEndpointOptions o);

// Writes the file with one "sh -c" command line: its parent directory made, the content decoded
// from base64, the mode set after the write. A failing script shows in the result's stderr or
// error, not as an error of the operation.
Result<ExecSessionResult> CopyToComponent(const Ctx& ctx, const Client& client, CopyToComponentOptions o);
// Reads a regular file, one byte past the limit to tell a longer file apart.
Result<ReadFromComponentResult> ReadFromComponent(const Ctx& ctx, const Client& client, ReadFromComponentOptions o);

// The stream address for `wsUri` below the API endpoint: the scheme turned to "ws" or "wss", the
// endpoint's own path kept in front of the uri, one "/" between them.
Result<std::string> websocketEndpoint(const std::string& apiEndpoint, const std::string& wsUri);
// Reads the exec stream at `address` until it ends; a cancelled context closes the connection.
Result<ExecSessionResult> collectExecOutput(const Ctx& ctx, const std::string& address);
// `text` as one single-quoted word of a POSIX shell, whatever it holds.
std::string shellSingleQuote(const std::string& text);

}  // namespace operations
