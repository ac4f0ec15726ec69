// vandrel_whoami: the agent's cheapest check that the server reaches the platform and is
// authenticated.

#include "mcp/tools.hpp"
#include "operations/projects.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/model_user.hpp"

namespace mcp {

// Output records have external linkage: their codec functions are defined whether used or not.
#define MCP_WHOAMI_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Endpoint, "endpoint", std::string)   \
  OPT(Profile, "profile", std::string)     \
  REQ(Auth, "auth", std::string)           \
  REQ(User, "user", vandrel::User)
VANDREL_RECORD(WhoamiOutput, MCP_WHOAMI_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(WhoamiOutput)

namespace {

using enum ToolClass;

// The tool takes no arguments, but AddTool still needs an input type.
VANDREL_EMPTY_INPUT_RECORD(WhoamiInput)

constexpr const char* kWhoamiDescription =
    "Report the MCP server's connection context: the Vandrel API endpoint, the active CLI profile, how the server "
    "authenticates (`auth`: `access-key` for an access key, `login` for the `vandrel login` session), and the "
    "authenticated user (uid, name, email). A successful call proves the session is usable, so this is the cheapest "
    "auth preflight — call it first in a session, before orienting on a project. If it fails with a session error, "
    "the user must run `vandrel login`, then simply retry. If it fails with `access key rejected`, `vandrel login` "
    "does not help: the user must fix the access key in the MCP client configuration and restart the server.";

}  // namespace

void registerWhoamiTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // The endpoint, profile and authentication method come from the runtime, and the user from a
  // request to the platform. The handler refers to `rt` when called, so the runtime must outlive
  // the tool.
  AddTool<WhoamiInput, WhoamiOutput>(
      tools, {"vandrel_whoami", "Who am I", ReadOnly}, kWhoamiDescription,
      [&rt](const ToolCall& call, const WhoamiInput&) -> ToolResult<WhoamiOutput> {
        // This request is the actual test. It comes first, so the connection details are reported
        // only once the platform has answered without an error.
        auto [user, err] = operations::GetCurrentUser(call.Ctx(), rt.Client());
        if (err) return err;
        WhoamiOutput out;
        out.SetEndpoint(rt.Endpoint());
        // The profile is an optional field and stays unset when there is no name, so the output
        // does not claim a profile with an empty name.
        if (std::string profile = rt.Profile(); !profile.empty()) out.SetProfile(profile);
        out.SetAuth(rt.AuthMethod());
        // The pointer is tested even without an error, as a null user must not be dereferenced;
        // the field then keeps its initial value.
        if (user) out.SetUser(*user);
        return out;
      });
}

}  // namespace mcp
