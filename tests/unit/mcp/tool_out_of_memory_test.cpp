// A tool call that cannot get its memory ends as an error result of that call alone.
#include <gtest/gtest.h>

#include <new>

#include "mcp/server.hpp"
#include "mcp/tool.hpp"
#include "vandrel/json_codec.hpp"

// The records stay out of the anonymous namespace: their codec's members are used only through
// the adapter's templates, which an unnamed namespace would report as unused.
namespace out_of_memory_test {

#define MEMORY_INPUT_FIELDS(REQ, OPT, NUL) REQ(Project, "project", std::string, "project")
VANDREL_INPUT_RECORD(MemoryInput, MEMORY_INPUT_FIELDS)

#define MEMORY_OUTPUT_FIELDS(REQ, OPT) REQ(Text, "text", std::string)
VANDREL_RECORD(MemoryOutput, MEMORY_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(MemoryOutput)

}  // namespace out_of_memory_test

namespace {

using out_of_memory_test::MemoryInput;
using out_of_memory_test::MemoryOutput;

TEST(ToolAdapter, OutOfMemoryIsTheCallsErrorResult) {
  mcp::Server server("vandrel", "1.2.3");
  mcp::ToolRegistry tools(server);
  mcp::AddTool<MemoryInput, MemoryOutput>(
      tools, {"vandrel_get_build", "Get build", mcp::ToolClass::ReadOnly}, "Runs out of memory.",
      [](const mcp::ToolCall&, const MemoryInput& in) -> mcp::ToolResult<MemoryOutput> {
        if (in.Project == "huge") throw std::bad_alloc();
        MemoryOutput out;
        out.SetText(in.Project);
        return out;
      });
  const mcp::ToolCall call(vandrel::Context(), {});
  const auto& tool = server.Tools().at("vandrel_get_build");
  EXPECT_EQ(tool.call(call, {{"project", "huge"}}),
            (mcp::Message{{"content", mcp::Message::array({{{"type", "text"}, {"text", "out of memory"}}})},
                          {"isError", true}}));
  EXPECT_EQ(tool.call(call, {{"project", "p"}})["structuredContent"]["text"], "p");
}

}  // namespace
