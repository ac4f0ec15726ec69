// vandrel_init: the playbook for turning a repository into a deployable project. It sends no
// request, so it works while the platform is unreachable or the session has expired.

#include "base/text.hpp"
#include "mcp/init_playbook.hpp"
#include "mcp/tools.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Output records have external linkage: their codec functions are defined whether used or not.
#define MCP_INIT_OUTPUT_FIELDS(REQ, OPT) REQ(Playbook, "playbook", std::string)
VANDREL_RECORD(InitOutput, MCP_INIT_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(InitOutput)

namespace {

using enum ToolClass;

#define MCP_INIT_INPUT_FIELDS(REQ, OPT, NUL)                                                        \
  OPT(Context, "context", std::string,                                                               \
      "optional free-text context about the repository, stack, or project the user named; only used " \
      "to frame the returned playbook")
VANDREL_INPUT_RECORD(InitInput, MCP_INIT_INPUT_FIELDS)

constexpr const char* kInitDescription =
    "Bootstrap a repository that has no vandrel.yaml (the 'vandrelizer'). Returns a step-by-step playbook for you, "
    "the calling agent, to execute locally: detect the stack, generate a Dockerfile if needed, author and validate "
    "vandrel.yaml, then hand off for deployment. The MCP server cannot read the filesystem, so it returns guidance "
    "rather than performing the analysis itself.";

}  // namespace

void registerInitTools(ToolRegistry& tools, const ToolRuntime&) {
  AddTool<InitInput, InitOutput>(
      tools, {"vandrel_init", "Initialize / vandrelize a repository", ReadOnly}, kInitDescription,
      [](const ToolCall&, const InitInput& in) -> ToolResult<InitOutput> {
        std::string text = InitPlaybook() + "\n\n---\n\n" + ManifestExamples();
        std::string context = vandrel::TrimSpace(in.Context);
        if (!context.empty()) text = "Context from the user: " + context + "\n\n" + text;
        InitOutput out;
        out.SetPlaybook(text);
        return {std::move(out), std::move(text)};
      });
}

}  // namespace mcp
