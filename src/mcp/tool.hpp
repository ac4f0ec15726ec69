#pragma once
// The one way a tool is registered, and what its handler gets and returns.
//
// A tool is an input record (vandrel/input_record.hpp), an output record (a VANDREL_RECORD, so
// it is encoded by the data model's own rules: required fields always, an absent list as null),
// its catalogue row (catalogue.hpp) and a handler, all written at its registration in its
// family's file:
//
//   AddTool<WhoamiInput, WhoamiOutput>(tools, {"vandrel_whoami", "Who am I", ReadOnly}, kWhoamiDescription,
//       [&rt](const ToolCall& call, const WhoamiInput&) -> ToolResult<WhoamiOutput> {
//         auto [user, err] = operations::GetCurrentUser(call.Ctx(), rt.Client());
//         if (err) return err;
//         WhoamiOutput out;
//         ...
//         return out;
//       });
//
// A handler that only fills one operation's options and hands back its result is written with
// AddOperationTool (operation_tool.hpp) instead. The server checks the arguments against the
// schema derived from the input record and decodes them by the same table before the handler
// runs; a failure of either, or an error the handler returns, becomes an error result whose only
// content is that text, and the session goes on.

#include <chrono>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mcp/catalogue.hpp"
#include "mcp/schema.hpp"
#include "mcp/server.hpp"
#include "vandrel/client.hpp"
#include "vandrel/record.hpp"

namespace mcp {

// What the handlers use of the server's runtime: its API client, whose transport adds the
// credentials, and the connection context that vandrel_whoami reports.
class ToolRuntime {
 public:
  virtual ~ToolRuntime() = default;
  virtual vandrel::APIClient& Client() const = 0;
  virtual std::string Endpoint() const = 0;
  virtual std::string Profile() const = 0;
  // "access-key" or "login".
  virtual std::string AuthMethod() const = 0;
};

// A handler's outcome: the output record, or an error. `text` replaces the output's JSON text as
// the result's content (the output still goes into structuredContent).
template <class Out>
struct ToolResult {
  ToolResult(Out out) : output(std::move(out)) {}
  ToolResult(vandrel::Error error) : err(std::move(error)) {}
  ToolResult(Out out, std::string content) : output(std::move(out)), text(std::move(content)) {}

  Out output{};
  std::optional<std::string> text;
  vandrel::Error err;
};

template <class In, class Out>
using ToolHandler = std::function<ToolResult<Out>(const ToolCall& call, const In& input)>;

// {"content":[{"type":"text","text":text}],"isError":true}
Message ErrorResult(const std::string& text);
// The output as structuredContent, and as the text content unless `text` is given.
Message SuccessResult(const vandrel::Result<nlohmann::json>& output, const std::optional<std::string>& text);

// What a family registers its tools on: the server, and the rows of the tools registered, in
// order, which RegisterTools (catalogue.cpp) puts into the catalogue with the family.
class ToolRegistry {
 public:
  explicit ToolRegistry(Server& server) : server_(server) {}

  // The tool named by `row`, with the row's title and annotations. A name registered twice stops
  // the program at start-up (Server::Register).
  void Add(const ToolRow& row, std::string description, Schema inputSchema,
           std::function<Message(const ToolCall& call, const nlohmann::json& arguments)> call);
  const std::vector<ToolRow>& Rows() const { return rows_; }

 private:
  Server& server_;
  std::vector<ToolRow> rows_;
};

template <vandrel::InputRecord In, vandrel::Record Out>
void AddTool(ToolRegistry& tools, const ToolRow& row, std::string description, ToolHandler<In, Out> handler) {
  auto callTool = [handler = std::move(handler)](const ToolCall& call, const nlohmann::json& arguments) -> Message {
    // A call that cannot get the memory it needs fails alone; the server and the other calls go on.
    try {
      In input;
      if (vandrel::Error err = DecodeInputRecord(arguments, input, "")) {
        return ErrorResult("decoding \"arguments\": " + err.Message());
      }
      ToolResult<Out> result = handler(call, input);
      if (result.err) return ErrorResult(result.err.Message());
      return SuccessResult(result.output.ToMap(), result.text);
    } catch (const std::bad_alloc&) {
      return ErrorResult("out of memory");
    }
  };
  tools.Add(row, std::move(description), ObjectSchemaOf<In>(), std::move(callTool));
}

// Zero for zero or negative seconds (the operation then applies its own default); otherwise the
// seconds within [min, max]. Clamped before the conversion, so no count of seconds overflows.
std::chrono::nanoseconds clampSecondsDuration(std::int64_t seconds, std::int64_t min, std::int64_t max);
// `fallback` for zero or negative seconds, then clampSecondsDuration.
std::chrono::nanoseconds defaultedSecondsDuration(std::int64_t seconds, std::int64_t fallback, std::int64_t min,
                                                  std::int64_t max);
// Absent for the empty text.
std::optional<std::string> optionalString(const std::string& text);

}  // namespace mcp
