// The validation tool: the platform's verdict on a project manifest.

#include "mcp/operation_tool.hpp"
#include "mcp/tools.hpp"
#include "operations/manifest.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

#define MCP_VALIDATE_MANIFEST_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Response, "response", operations::Nullable<vandrel::ApiResponse>)
VANDREL_RECORD(ValidateManifestOutput, MCP_VALIDATE_MANIFEST_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ValidateManifestOutput)

namespace {

using enum ToolClass;

// The field carries the document itself, not a path to it. YAML or JSON, the text goes to the
// operation unparsed.
#define MCP_VALIDATE_MANIFEST_INPUT_FIELDS(REQ, OPT, NUL) \
  REQ(Manifest, "manifest", std::string, "the project manifest document as text, in YAML or JSON")
VANDREL_INPUT_RECORD(ValidateManifestInput, MCP_VALIDATE_MANIFEST_INPUT_FIELDS)

}  // namespace

void registerValidateTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // Findings come back as messages inside `response`, so a call that succeeds does not mean the
  // manifest is valid: the client has to look for messages of type error. Nothing is changed by
  // the check, hence ReadOnly.
  AddOperationTool<ValidateManifestInput, ValidateManifestOutput>(
      tools, rt, {"vandrel_validate_manifest", "Validate manifest", ReadOnly},
      "Validate a Vandrel project manifest (vandrel.yaml). Returns messages of type ok, warning, or error.",
      operations::ValidateManifest,
      [](const ValidateManifestInput& in) { return operations::ValidateManifestOptions{in.Manifest}; },
      &ValidateManifestOutput::Response_);
}

}  // namespace mcp
