// The project key tools: the SSH deploy key and the personal access token a project clones with.

#include "mcp/operation_tool.hpp"
#include "mcp/tool_outputs.hpp"
#include "mcp/tools.hpp"
#include "operations/projects.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers the tools that create and read a project's SSH key and the one that stores its access
// token. Creating and reading take the same input, conversion and output record and differ in the
// operation called. Storing the token has its own input, which carries the secret, and answers
// with a status record instead.
#define MCP_PROJECT_SSH_KEY_OUTPUT_FIELDS(REQ, OPT) \
  REQ(SshKey, "ssh_key", operations::Nullable<vandrel::ProjectSshKeyResponse>)
VANDREL_RECORD(ProjectSshKeyOutput, MCP_PROJECT_SSH_KEY_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ProjectSshKeyOutput)

namespace {

using enum ToolClass;

#define MCP_PROJECT_KEY_INPUT_FIELDS(REQ, OPT, NUL) REQ(Project, "project", std::string, "name of the project")
// The project alone is enough to address a key, because a project has at most one key pair and
// there is none to choose between.
VANDREL_INPUT_RECORD(ProjectKeyInput, MCP_PROJECT_KEY_INPUT_FIELDS)

#define MCP_SET_PROJECT_PAT_INPUT_FIELDS(REQ, OPT, NUL)                 \
  REQ(Project, "project", std::string, "name of the project")          \
  REQ(Name, "name", std::string, "name/identity associated with the PAT") \
  REQ(Token, "token", std::string, "PAT's secret value; this is a secret")
VANDREL_INPUT_RECORD(SetProjectPatInput, MCP_SET_PROJECT_PAT_INPUT_FIELDS)

operations::ProjectKeyOptions KeyOf(const ProjectKeyInput& in) { return {in.Project}; }

}  // namespace

void registerProjectKeyTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // Creating the pair does not by itself give access: the returned public key still has to be
  // added to the repository before cloning over SSH can work.
  AddOperationTool<ProjectKeyInput, ProjectSshKeyOutput>(
      tools, rt, {"vandrel_create_ssh_key", "Create SSH key", Mutating},
      "Generate and store an SSH key pair for a project so Vandrel can clone a private repository over SSH. Returns "
      "the public key and fingerprint; the private key never leaves Vandrel. Each project can have one SSH key pair "
      "max — call `vandrel_get_ssh_key` first to reuse an existing one. Add the returned public key as a read-only "
      "deploy key on the repository, and make sure the project's repo_url is an SSH URL.",
      operations::CreateProjectSshKey, KeyOf, &ProjectSshKeyOutput::SshKey_);
  // A project without a key pair makes this call fail, so callers that read before creating have
  // to treat that failure as the sign to create one.
  AddOperationTool<ProjectKeyInput, ProjectSshKeyOutput>(
      tools, rt, {"vandrel_get_ssh_key", "Get SSH key", ReadOnly},
      "Get a project's SSH public key and fingerprint. Fails if no SSH key pair is configured for the project.",
      operations::GetProjectSshKey, KeyOf, &ProjectSshKeyOutput::SshKey_);
  // The token goes into the request only; the result is the answer's status.
  AddOperationTool<SetProjectPatInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_set_pat", "Set personal access token", Mutating},
      "Store (or replace) the personal access token (PAT) Vandrel uses to clone a private repository over HTTPS. "
      "Each project can have one PAT max. The token is a secret; prefer a read-only token scoped to the single "
      "repository.",
      operations::SetProjectPat,
      [](const SetProjectPatInput& in) { return operations::SetProjectPatOptions{in.Project, in.Name, in.Token}; },
      &ResponseStatusOutput::Result_);
}

}  // namespace mcp
