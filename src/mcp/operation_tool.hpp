#pragma once
// The shape nearly every tool has: its input fills the options of one operation, the operation
// runs on the call's context, and what it returns becomes the output, or its error the tool's
// error, unchanged. A tool is then its field tables and one registration, its catalogue row
// first:
//
//   AddOperationTool<GetBuildInput, GetBuildOutput>(tools, rt, {"vandrel_get_build", "Get build", ReadOnly},
//       kDescription, operations::GetBuild,
//       [](const GetBuildInput& in) { return operations::BuildOptions{...}; }, &GetBuildOutput::Build_);
//
// A wait tool's output is the wait's own result record, and its progress goes to the client as
// the call's progress notifications; other tools whose output is their operation's result record
// are registered the same way, without the progress. A handler that does more than this (checks
// or converts its input itself, fills several output fields) is a plain AddTool (tool.hpp).

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "mcp/tool.hpp"
#include "operations/nullable.hpp"
#include "operations/poll.hpp"
#include "operations/result.hpp"

namespace mcp {

template <class Value, class Options>
using Operation = operations::Result<Value> (*)(const operations::Ctx&, const operations::Client&, Options);

template <class In, class Options>
using OptionsFrom = std::type_identity_t<std::function<Options(const In&)>>;

// The operation's value goes into the output's one field: null (or an absent list) when the
// operation gave none.
template <vandrel::InputRecord In, vandrel::Record Out, class Value, class Options, class Field>
void AddOperationTool(ToolRegistry& tools, const ToolRuntime& rt, const ToolRow& row, std::string description,
                      Operation<Value, Options> operation, OptionsFrom<In, Options> options, Field Out::*field) {
  AddTool<In, Out>(tools, row, std::move(description),
                   [&rt, operation, options = std::move(options), field](const ToolCall& call,
                                                                         const In& in) -> ToolResult<Out> {
                     auto [value, err] = operation(call.Ctx(), rt.Client(), options(in));
                     if (err) return err;
                     Out out;
                     out.*field = std::move(value);
                     return out;
                   });
}

// Seconds as the client sees progress: elapsed of the budget, with the last status seen.
inline operations::WaitObserver ProgressObserver(const ToolCall& call) {
  return [&call](const operations::WaitProgress& progress) {
    using Seconds = std::chrono::duration<double>;
    call.Progress(Seconds(progress.Elapsed).count(), Seconds(progress.Budget).count(), progress.Status);
  };
}

// The operation's own result record is the output, flat; an operation that gave none gives the
// record's zero value. The options may depend on the call.
template <vandrel::InputRecord In, vandrel::Record Result, class Options>
void AddResultTool(ToolRegistry& tools, const ToolRuntime& rt, const ToolRow& row, std::string description,
                   Operation<Result, Options> operation,
                   std::type_identity_t<std::function<Options(const ToolCall&, const In&)>> options) {
  AddTool<In, Result>(tools, row, std::move(description),
                      [&rt, operation, options = std::move(options)](const ToolCall& call,
                                                                     const In& in) -> ToolResult<Result> {
                        auto [result, err] = operation(call.Ctx(), rt.Client(), options(call, in));
                        if (err) return err;
                        return result ? std::move(*result) : Result{};
                      });
}

template <vandrel::InputRecord In, vandrel::Record Result, class Options>
void AddWaitTool(ToolRegistry& tools, const ToolRuntime& rt, const ToolRow& row, std::string description,
                 Operation<Result, Options> wait, OptionsFrom<In, Options> options) {
  AddResultTool<In, Result, Options>(tools, rt, row, std::move(description), wait,
                                     [options = std::move(options)](const ToolCall& call, const In& in) {
                                       Options o = options(in);
                                       o.Observer = ProgressObserver(call);
                                       return o;
                                     });
}

// The descriptions and conversions of the inputs every wait tool has.
inline constexpr const char* kPollIntervalDescription = "polling cadence in seconds, clamped to [5, 60]; defaults to 10";
// The default budget stays below the 60 s after which common MCP clients give up on a call; a
// longer budget needs a client that restarts its timeout on progress.
inline constexpr int kDefaultWaitSeconds = 50;
inline constexpr const char* kTimeoutDescription =
    "overall wait budget in seconds, clamped to [1, 1800]; defaults to 50 to stay below common MCP client call "
    "timeouts (60 s); a longer budget needs a client that resets its timeout on progress";
template <class Options, class In>
Options WaitOptionsOf(const In& in) {
  Options o;
  o.Project = in.Project;
  o.PollInterval = clampSecondsDuration(in.PollIntervalSeconds, 5, 60);
  o.Timeout = defaultedSecondsDuration(in.TimeoutSeconds, kDefaultWaitSeconds, 1, 1800);
  return o;
}

}  // namespace mcp
