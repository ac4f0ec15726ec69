#pragma once
// The MCP server: JSON-RPC 2.0 over newline-delimited standard input and output. The reader
// answers every request but a tool call itself, in order; tool calls run on a fixed set of
// workers, so they overlap and finish in any order, and wait their turn in a bounded line beyond
// it. Every message leaves through one writer with a queue of its own. A tool call's context ends
// when the client cancels it (no answer is then sent) or when the session ends. Nothing here
// prints: the session's end is returned as an error value.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/jsonrpc.hpp"
#include "mcp/schema.hpp"
#include "base/context.hpp"
#include "base/error.hpp"

namespace mcp {

// The protocol revisions spoken, newest first. A client's offer among them is echoed; any other
// gets the newest.
inline constexpr const char* kProtocolVersions[] = {"2026-07-28", "2025-11-25", "2025-06-18", "2025-03-26",
                                                    "2024-11-05"};
std::string NegotiateVersion(const std::string& offered);

// What a tool's handler is given beside its input: the call's context, and progress reports that
// reach the client when it asked for them (a `_meta.progressToken` in the call).
class ToolCall {
 public:
  using ProgressSink = std::function<void(double progress, double total, const std::string& message)>;
  ToolCall(vandrel::Context ctx, ProgressSink progress) : ctx_(std::move(ctx)), progress_(std::move(progress)) {}

  const vandrel::Context& Ctx() const { return ctx_; }
  // Sends notifications/progress; does nothing when the client asked for none or the call ended.
  void Progress(double progress, double total, const std::string& message) const {
    if (progress_ && !ctx_.Err()) progress_(progress, total, message);
  }

 private:
  vandrel::Context ctx_;
  ProgressSink progress_;
};

// A tool as the server keeps it. `call` gets arguments that already passed `inputSchema` and
// returns the whole call-tool result.
struct ToolDefinition {
  std::string name;
  std::string description;
  Message annotations;
  Schema inputSchema;
  std::function<Message(const ToolCall& call, const nlohmann::json& arguments)> call;
};

class Server {
 public:
  Server(std::string name, std::string version);

  // A name given twice is a programming error: it stops the program at start-up.
  void Register(ToolDefinition tool);
  // By name, in ascending byte order: the order of tools/list.
  const std::map<std::string, ToolDefinition>& Tools() const { return *tools_; }

  // Serves on the two descriptors until the input ends (ErrEndOfInput), `ctx` is cancelled
  // (vandrel::ErrCanceled) or the transport fails (that error). Every call still running is then
  // cancelled, and waiting calls dropped; the return waits for the running ones at most half a
  // second, and for the client to take what is queued for it until 750 ms after the end.
  vandrel::Error Run(const vandrel::Context& ctx, int in, int out);

 private:
  std::string name_;
  std::string version_;
  std::shared_ptr<std::map<std::string, ToolDefinition>> tools_;
};

// Whether the error that ended serving is an ordinary end: none, the end of input, the
// cancellation, or the protocol layer's text for a client that closed while it was read.
bool IsNormalShutdown(const vandrel::Error& err);

}  // namespace mcp
