// The stage configuration tools: a stage's named configurations and their config data, workload
// identities, ingresses with their local authentication providers, and scaling.

#include "mcp/config_conversions.hpp"
#include "mcp/operation_tool.hpp"
#include "mcp/tool_outputs.hpp"
#include "mcp/tools.hpp"
#include "operations/stage_config.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers the tools that read and change a stage's named configurations: config data, workload
// identities, ingresses and scaling. Most calls go straight from an input record through a mapping
// to one operation, whose result lands in the output field given by a member pointer. Listing and
// setting config data use hand-written handlers instead, because their values need a conversion
// that can fail. Changes return either a response status or an API response, using output records
// shared with other tools. Changed config data and ingresses generally need a new release before
// running components see them.
#define MCP_LIST_CONFIGS_OUTPUT_FIELDS(REQ, OPT) REQ(Configs, "configs", vandrel::List<vandrel::StageConfiguration>)
VANDREL_RECORD(ListConfigsOutput, MCP_LIST_CONFIGS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListConfigsOutput)

#define MCP_LIST_CONFIG_DATA_OUTPUT_FIELDS(REQ, OPT) REQ(Data, "data", vandrel::List<ConfigDataEntryOutput>)
VANDREL_RECORD(ListConfigDataOutput, MCP_LIST_CONFIG_DATA_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListConfigDataOutput)

#define MCP_LIST_CONFIG_IDENTITIES_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Identities, "identities", vandrel::List<vandrel::WorkloadIdentityConfiguration>)
VANDREL_RECORD(ListConfigIdentitiesOutput, MCP_LIST_CONFIG_IDENTITIES_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListConfigIdentitiesOutput)

#define MCP_GET_CONFIG_INGRESSES_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Ingresses, "ingresses", operations::Nullable<vandrel::IngressConfiguration>)
VANDREL_RECORD(GetConfigIngressesOutput, MCP_GET_CONFIG_INGRESSES_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetConfigIngressesOutput)

#define MCP_GET_CONFIG_SCALING_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Scaling, "scaling", vandrel::List<vandrel::ScalingConfiguration>)
VANDREL_RECORD(GetConfigScalingOutput, MCP_GET_CONFIG_SCALING_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetConfigScalingOutput)

namespace {

using enum ToolClass;

// Project, stage and config together identify one stage configuration. The field lists that need
// all three expand this macro first, so an edit here changes the input of every such tool. It
// takes REQ alone because none of the three is optional.
#define MCP_CONFIG_KEY_FIELDS(REQ)                            \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage")       \
  REQ(Config, "config", std::string, "name of the stage configuration")

// Spelled out without the shared key fields, since listing happens before the caller knows a
// configuration name.
#define MCP_LIST_CONFIGS_INPUT_FIELDS(REQ, OPT, NUL)         \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage whose configs to list")
VANDREL_INPUT_RECORD(ListConfigsInput, MCP_LIST_CONFIGS_INPUT_FIELDS)

#define MCP_LIST_CONFIG_DATA_INPUT_FIELDS(REQ, OPT, NUL) \
  MCP_CONFIG_KEY_FIELDS(REQ)                             \
  OPT(WithValues, "with_values", bool, "also retrieve and return values; may expose secrets")
VANDREL_INPUT_RECORD(ListConfigDataInput, MCP_LIST_CONFIG_DATA_INPUT_FIELDS)

#define MCP_CONFIG_DATA_ENTRY_INPUT_FIELDS(REQ, OPT, NUL)                                          \
  REQ(Key, "key", std::string, "config-data key")                                                  \
  OPT(Value, "value", std::string, "plain text config-data value; this may contain a secret")      \
  OPT(ValueBase64, "value_base64", std::string,                                                    \
      "binary-safe config-data value, base64-encoded (standard alphabet); use instead of value")
VANDREL_INPUT_RECORD(ConfigDataEntryInput, MCP_CONFIG_DATA_ENTRY_INPUT_FIELDS)

#define MCP_SET_CONFIG_DATA_INPUT_FIELDS(REQ, OPT, NUL) \
  MCP_CONFIG_KEY_FIELDS(REQ)                            \
  REQ(Data, "data", vandrel::List<ConfigDataEntryInput>, "config-data entries to add or update")
VANDREL_INPUT_RECORD(SetConfigDataInput, MCP_SET_CONFIG_DATA_INPUT_FIELDS)

#define MCP_REMOVE_CONFIG_DATA_INPUT_FIELDS(REQ, OPT, NUL) \
  MCP_CONFIG_KEY_FIELDS(REQ)                               \
  REQ(Keys, "keys", vandrel::List<std::string>, "config-data keys to remove")
VANDREL_INPUT_RECORD(RemoveConfigDataInput, MCP_REMOVE_CONFIG_DATA_INPUT_FIELDS)

#define MCP_CONFIG_INPUT_FIELDS(REQ, OPT, NUL) MCP_CONFIG_KEY_FIELDS(REQ)
VANDREL_INPUT_RECORD(ConfigInput, MCP_CONFIG_INPUT_FIELDS)

#define MCP_CONFIG_IDENTITY_INPUT_FIELDS(REQ, OPT, NUL)                                                       \
  MCP_CONFIG_KEY_FIELDS(REQ)                                                                                  \
  REQ(Identity, "identity", std::string, "manifest identity name to bind to a cloud workload identity")      \
  OPT(AwsRoleArn, "aws_role_arn", std::string, "AWS IAM role ARN")                                           \
  OPT(AzureClientId, "azure_client_id", std::string, "Azure application client ID")                          \
  OPT(GcpServiceAccount, "gcp_service_account", std::string, "GCP service account email")
VANDREL_INPUT_RECORD(ConfigIdentityInput, MCP_CONFIG_IDENTITY_INPUT_FIELDS)

#define MCP_SET_CONFIG_INGRESSES_INPUT_FIELDS(REQ, OPT, NUL)                                           \
  MCP_CONFIG_KEY_FIELDS(REQ)                                                                           \
  OPT(Components, "components", vandrel::List<IngressComponentInput>,                                 \
      "components to expose; this fully replaces the existing ingress components")                    \
  OPT(LocalAuthProviders, "local_auth_providers", vandrel::List<AuthProviderInput>,                   \
      "local auth providers referenced by ingress auth_provider; fully replaces existing providers")
VANDREL_INPUT_RECORD(SetConfigIngressesInput, MCP_SET_CONFIG_INGRESSES_INPUT_FIELDS)

#define MCP_REMOVE_CONFIG_INGRESS_INPUT_FIELDS(REQ, OPT, NUL) \
  MCP_CONFIG_KEY_FIELDS(REQ)                                  \
  REQ(Component, "component", std::string, "name of the component whose ingress entry to remove")
VANDREL_INPUT_RECORD(RemoveConfigIngressInput, MCP_REMOVE_CONFIG_INGRESS_INPUT_FIELDS)

operations::ConfigOptions ConfigOf(const ConfigInput& in) { return {in.Project, in.Stage, in.Config}; }

// Add takes the cloud values; remove is given them too but names the identity alone.
operations::ConfigIdentityOptions IdentityOf(const ConfigIdentityInput& in) {
  // Seven slots filled by position, with the three cloud values last in the order AWS, Azure, GCP.
  // The tool description asks for at least one of them, but this mapping does not check that.
  return {in.Project, in.Stage, in.Config, in.Identity, in.AwsRoleArn, in.AzureClientId, in.GcpServiceAccount};
}
// Both identity tools accept the same record, so a caller may send a role ARN when removing a
// binding; it is dropped here and has no effect on which binding is removed.
operations::ConfigIdentityOptions IdentityNameOf(const ConfigIdentityInput& in) {
  return {in.Project, in.Stage, in.Config, in.Identity, "", "", ""};
}

// Every entry converted before anything is sent, so one bad entry writes none.
ToolResult<ResponseStatusOutput> SetConfigData(const ToolRuntime& rt, const ToolCall& call,
                                               const SetConfigDataInput& in) {
  // The last two slots are the entries to write and the keys to remove. Setting fills the first of
  // them through Data, while the remove tool fills the other.
  operations::ConfigDataMutationOptions o{in.Project, in.Stage, in.Config, {}, {}};
  // A missing list counts as empty: the loop adds nothing and the operation is still called, with
  // no entries.
  for (const ConfigDataEntryInput& entry : in.Data.value_or(vandrel::List<ConfigDataEntryInput>{})) {
    // Both optional forms go in as the caller sent them, leaving the choice between value and
    // value_base64 to encodeConfigDataValue.
    auto [value, err] = encodeConfigDataValue(entry.Key, entry.Value, entry.ValueBase64);
    // Returns while o is still only local. With three entries of which the second fails, the first
    // has been converted but not sent, and the third is not looked at.
    if (err) return err;
    // Entries keep the caller's order, and a repeated key is added again rather than merged. The
    // key is copied because in is const, while the encoded value can be moved.
    o.Data.push_back({entry.Key, std::move(value)});
  }
  // The single write to the server, made once the loop has finished. The options are handed over
  // by move, so o must not be used after this.
  auto [status, err] = operations::SetConfigData(call.Ctx(), rt.Client(), std::move(o));
  if (err) return err;
  // ToolResult can be built from an error or from an output record, which is why the same function
  // returns err above and out below.
  ResponseStatusOutput out;
  out.Result_ = std::move(status);
  return out;
}

// Fetches the entries, then converts them to the tool's output form. Either step can fail, and its
// error is returned in place of partial data.
ToolResult<ListConfigDataOutput> ListConfigData(const ToolRuntime& rt, const ToolCall& call,
                                                const ListConfigDataInput& in) {
  // The same with_values goes to the operation and later to the conversion, so both agree on
  // whether the caller asked for values.
  auto [listed, err] =
      operations::ListConfigData(call.Ctx(), rt.Client(), {in.Project, in.Stage, in.Config, in.WithValues});
  if (err) return err;
  ListConfigDataOutput out;
  // Success with nothing listed is not an error: the caller gets an output whose Data_ was left at
  // its default. The test must stay ahead of the conversion, which dereferences listed.
  if (!listed) return out;
  // The second error needs a name of its own because err is already declared in this scope.
  auto [data, convertErr] = configDataOutputFromAPI(*listed, in.WithValues);
  if (convertErr) return convertErr;
  out.Data_ = std::move(data);
  return out;
}

// A stage's configurations, the config data of one, and the deletion of one with all it holds.
void AddConfigDataTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddOperationTool<ListConfigsInput, ListConfigsOutput>(
      tools, rt, {"vandrel_list_configs", "List configs", ReadOnly}, "List configurations on a Vandrel stage.",
      operations::ListConfigs,
      [](const ListConfigsInput& in) { return operations::ConfigOptions{in.Project, in.Stage, ""}; },
      &ListConfigsOutput::Configs_);
  // The handler keeps a reference to rt and runs when a call comes in, long after this function
  // has returned. The runtime must therefore outlive the registered tools; the same holds for
  // vandrel_set_config_data.
  AddTool<ListConfigDataInput, ListConfigDataOutput>(
      tools, {"vandrel_list_config_data", "List config data", ReadOnly},
      "List config-data keys for a stage configuration. Set with_values to true to return decoded values; this may "
      "expose secrets. Binary values are returned as value_base64.",
      [&rt](const ToolCall& call, const ListConfigDataInput& in) { return ListConfigData(rt, call, in); });
  // AddOperationTool maps input with a function that returns only options and has no way to return
  // an error. Encoding a value can fail, so this tool brings a full handler through AddTool.
  AddTool<SetConfigDataInput, ResponseStatusOutput>(
      tools, {"vandrel_set_config_data", "Set config data", Destructive},
      "Add or update config-data entries on a stage configuration. Values may contain secrets. A new release is "
      "required for most running components to consume changed config.",
      [&rt](const ToolCall& call, const SetConfigDataInput& in) { return SetConfigData(rt, call, in); });
  AddOperationTool<RemoveConfigDataInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_remove_config_data", "Remove config data", Destructive},
      "Remove config-data keys from a stage configuration. A new release is required for most running components to "
      "consume changed config.",
      operations::RemoveConfigData,
      [](const RemoveConfigDataInput& in) {
        // Keys go in the fifth slot and the entries slot before it stays empty, the reverse of
        // SetConfigData. An omitted key list becomes an empty one.
        return operations::ConfigDataMutationOptions{in.Project, in.Stage, in.Config, {},
                                                     in.Keys.value_or(vandrel::List<std::string>{})};
      },
      &ResponseStatusOutput::Result_);
  // The widest removal here: everything the other tools manage under this configuration goes with
  // it, not just its config data.
  AddOperationTool<ConfigInput, ApiResponseOutput>(
      tools, rt, {"vandrel_delete_config", "Delete config", Destructive},
      "Delete a stage configuration, including config-data, workload identities, ingresses, and scaling. This is "
      "destructive.",
      operations::DeleteConfig, ConfigOf, &ApiResponseOutput::Response_);
}

void AddConfigIdentityTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // ConfigInput and ConfigOf serve the tools that need nothing beyond the three key fields, this
  // one and the ingress, scaling and delete tools among them.
  AddOperationTool<ConfigInput, ListConfigIdentitiesOutput>(
      tools, rt, {"vandrel_list_config_identities", "List config identities", ReadOnly},
      "List workload identities for a stage configuration.", operations::ListConfigIdentities, ConfigOf,
      &ListConfigIdentitiesOutput::Identities_);
  AddOperationTool<ConfigIdentityInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_add_config_identity", "Add config identity", Mutating},
      "Add or update a workload identity binding on a stage configuration. At least one cloud identity field is "
      "required.",
      operations::AddConfigIdentity, IdentityOf, &ResponseStatusOutput::Result_);
  // Paired with IdentityNameOf instead of IdentityOf, so only the identity name selects the
  // binding.
  AddOperationTool<ConfigIdentityInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_remove_config_identity", "Remove config identity", Destructive},
      "Remove a workload identity binding from a stage configuration.", operations::RemoveConfigIdentity,
      IdentityNameOf, &ResponseStatusOutput::Result_);
}

void AddConfigIngressTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddOperationTool<ConfigInput, GetConfigIngressesOutput>(
      tools, rt, {"vandrel_get_config_ingresses", "Get config ingresses", ReadOnly},
      "Get ingress configuration for a stage configuration.", operations::GetConfigIngresses, ConfigOf,
      &GetConfigIngressesOutput::Ingresses_);
  // What is sent becomes the whole ingress configuration. If 'api' and 'web' are exposed and a
  // call sends only 'web', 'api' is gone afterwards, so a caller must read, merge and send
  // everything back.
  AddOperationTool<SetConfigIngressesInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_set_config_ingresses", "Set config ingresses", Destructive},
      "Create or replace the ingress configuration for a stage configuration. This is a full replacement: the "
      "components and local_auth_providers you send become the entire ingress config. To preserve existing entries, "
      "read them first with vandrel_get_config_ingresses and send the merged set. local_auth_providers may contain "
      "secrets (client_secret, basic-auth passwords). A new release is required for changes to take effect.",
      operations::SetConfigIngresses,
      [](const SetConfigIngressesInput& in) {
        // Components and providers are converted together into one configuration object, so the
        // operation receives the complete replacement in a single value.
        return operations::SetConfigIngressesOptions{in.Project, in.Stage, in.Config,
                                                     ingressConfigFromInput(in.Components, in.LocalAuthProviders)};
      },
      &ResponseStatusOutput::Result_);
  // Works on one component, so the caller need not read and resend the rest as with
  // vandrel_set_config_ingresses.
  AddOperationTool<RemoveConfigIngressInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_remove_config_ingress", "Remove config ingress", Destructive},
      "Remove the ingress entry for one component from a stage configuration. Other components and auth providers are "
      "preserved. A new release is required for changes to take effect.",
      operations::RemoveConfigIngress,
      [](const RemoveConfigIngressInput& in) {
        return operations::RemoveConfigIngressOptions{in.Project, in.Stage, in.Config, in.Component};
      },
      &ResponseStatusOutput::Result_);
}

}  // namespace

// Entry point for the whole group. The helpers share only the registry and the runtime, so a new
// tool can join whichever one fits its subject.
void registerConfigTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddConfigDataTools(tools, rt);
  AddConfigIdentityTools(tools, rt);
  AddConfigIngressTools(tools, rt);
  // Scaling has just this one reading tool, so it is registered here directly and not through a
  // helper.
  AddOperationTool<ConfigInput, GetConfigScalingOutput>(
      tools, rt, {"vandrel_get_config_scaling", "Get config scaling", ReadOnly},
      "Get scaling configuration for a stage configuration.", operations::GetConfigScaling, ConfigOf,
      &GetConfigScalingOutput::Scaling_);
}

}  // namespace mcp
