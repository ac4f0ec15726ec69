// The build tools: a project's builds, their manifests, commits and vulnerability reports, and the
// wait for a build to end.

#include "mcp/operation_tool.hpp"
#include "mcp/tools.hpp"
#include "operations/builds.hpp"
#include "operations/wait_build.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers the read-only tools for a project's builds, from the whole list down to one
// vulnerability in one component, plus a tool that waits for a build to end. Input records are
// mapped to operations::BuildOptions, whose slots narrow from project to build, component and
// vulnerability id; a tool that works at a wider level leaves the narrower slots unused. The
// operation's result then goes into the output field named by a member pointer. The wait tool
// takes another route, through AddWaitTool and its own options type, because it also carries
// polling settings.
#define MCP_LIST_BUILDS_OUTPUT_FIELDS(REQ, OPT) REQ(Builds, "builds", vandrel::List<vandrel::Build>)
// Input records below live in the unnamed namespace, but output records like this one are visible
// throughout mcp. Hence the long names such as GetBuildComponentOutput, which must not clash with
// GetComponentOutput in the component tools.
VANDREL_RECORD(ListBuildsOutput, MCP_LIST_BUILDS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListBuildsOutput)

#define MCP_GET_BUILD_OUTPUT_FIELDS(REQ, OPT) REQ(Build, "build", operations::Nullable<vandrel::Build>)
VANDREL_RECORD(GetBuildOutput, MCP_GET_BUILD_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetBuildOutput)

#define MCP_GET_BUILD_MANIFEST_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Manifest, "manifest", operations::Nullable<vandrel::ProjectManifest>)
VANDREL_RECORD(GetBuildManifestOutput, MCP_GET_BUILD_MANIFEST_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetBuildManifestOutput)

#define MCP_LIST_BUILD_COMPONENTS_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Components, "components", vandrel::List<vandrel::ManifestComponent>)
VANDREL_RECORD(ListBuildComponentsOutput, MCP_LIST_BUILD_COMPONENTS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListBuildComponentsOutput)

#define MCP_GET_BUILD_COMPONENT_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Component, "component", operations::Nullable<vandrel::ManifestComponent>)
VANDREL_RECORD(GetBuildComponentOutput, MCP_GET_BUILD_COMPONENT_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetBuildComponentOutput)

#define MCP_LIST_BUILD_COMMITS_OUTPUT_FIELDS(REQ, OPT) REQ(Commits, "commits", vandrel::List<vandrel::GitCommitLog>)
VANDREL_RECORD(ListBuildCommitsOutput, MCP_LIST_BUILD_COMMITS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListBuildCommitsOutput)

#define MCP_GET_BUILD_VULNERABILITY_SUMMARY_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Summary, "summary", operations::Nullable<vandrel::VulnerabilitySummary>)
VANDREL_RECORD(GetBuildVulnerabilitySummaryOutput, MCP_GET_BUILD_VULNERABILITY_SUMMARY_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetBuildVulnerabilitySummaryOutput)

#define MCP_GET_BUILD_COMPONENT_VULNERABILITIES_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Report, "report", operations::Nullable<vandrel::VulnerabilityReport>)
VANDREL_RECORD(GetBuildComponentVulnerabilitiesOutput, MCP_GET_BUILD_COMPONENT_VULNERABILITIES_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetBuildComponentVulnerabilitiesOutput)

#define MCP_GET_BUILD_COMPONENT_VULNERABILITY_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Vulnerability, "vulnerability", operations::Nullable<vandrel::Vulnerability>)
VANDREL_RECORD(GetBuildComponentVulnerabilityOutput, MCP_GET_BUILD_COMPONENT_VULNERABILITY_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetBuildComponentVulnerabilityOutput)

namespace {

using enum ToolClass;

// The lookup records grow one field at a time: project, then build, then component, then
// vulnerability id. They keep the order of the BuildOptions slots, which makes the positional
// mappings below easy to check. NUL goes unused in these lists but belongs to the parameter list
// that VANDREL_INPUT_RECORD field macros share.
#define MCP_LIST_BUILDS_INPUT_FIELDS(REQ, OPT, NUL) REQ(Project, "project", std::string, "name of the project")
VANDREL_INPUT_RECORD(ListBuildsInput, MCP_LIST_BUILDS_INPUT_FIELDS)

#define MCP_GET_BUILD_INPUT_FIELDS(REQ, OPT, NUL)              \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Build, "build", std::string, "name of the build, e.g. 'master_b123'")
VANDREL_INPUT_RECORD(GetBuildInput, MCP_GET_BUILD_INPUT_FIELDS)

#define MCP_GET_BUILD_COMPONENT_INPUT_FIELDS(REQ, OPT, NUL)                \
  REQ(Project, "project", std::string, "name of the project")             \
  REQ(Build, "build", std::string, "name of the build, e.g. 'master_b123'") \
  REQ(Component, "component", std::string, "name of the component in the build manifest")
VANDREL_INPUT_RECORD(GetBuildComponentInput, MCP_GET_BUILD_COMPONENT_INPUT_FIELDS)

#define MCP_GET_BUILD_COMPONENT_VULNERABILITY_INPUT_FIELDS(REQ, OPT, NUL)                  \
  REQ(Project, "project", std::string, "name of the project")                             \
  REQ(Build, "build", std::string, "name of the build, e.g. 'master_b123'")               \
  REQ(Component, "component", std::string, "name of the component in the build manifest") \
  REQ(Vulnerability, "vulnerability", std::string, "vulnerability id, e.g. CVE-2024-12345")
VANDREL_INPUT_RECORD(GetBuildComponentVulnerabilityInput, MCP_GET_BUILD_COMPONENT_VULNERABILITY_INPUT_FIELDS)

#define MCP_WAIT_FOR_BUILD_INPUT_FIELDS(REQ, OPT, NUL)                                     \
  REQ(Project, "project", std::string, "name of the project")                             \
  REQ(Build, "build", std::string, "name of the build to wait on, e.g. 'master_b123'")    \
  OPT(PollIntervalSeconds, "poll_interval_seconds", std::int64_t, kPollIntervalDescription) \
  OPT(TimeoutSeconds, "timeout_seconds", std::int64_t, kTimeoutDescription)
VANDREL_INPUT_RECORD(WaitForBuildInput, MCP_WAIT_FOR_BUILD_INPUT_FIELDS)

operations::BuildOptions BuildOf(const GetBuildInput& in) { return {in.Project, in.Build, "", ""}; }
// Serves the tools that stop at a component: the manifest component and its vulnerability report.
// The unnamed namespace keeps it apart from the function of the same name in tools_components.cpp,
// which returns another options type.
operations::BuildOptions ComponentOf(const GetBuildComponentInput& in) {
  // The slots are filled by position, so the component must stay third; the fourth slot belongs to
  // the vulnerability id, which these tools do not take.
  return {in.Project, in.Build, in.Component, ""};
}

}  // namespace

// Every tool registered here is marked ReadOnly, the wait included, since it polls a build and
// does not start or change one.
void registerBuildTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // Listing needs only a project, so it has an options type of its own instead of a BuildOptions
  // with three unused slots.
  AddOperationTool<ListBuildsInput, ListBuildsOutput>(
      tools, rt, {"vandrel_list_builds", "List builds", ReadOnly}, "List builds for a Vandrel project.",
      operations::ListBuilds, [](const ListBuildsInput& in) { return operations::ListBuildsOptions{in.Project}; },
      &ListBuildsOutput::Builds_);
  // GetBuildInput and BuildOf serve this tool and the others that work on a whole build. What sets
  // those tools apart is the operation, the output record and the member pointer, and the pointer
  // must belong to the output type given as the second template argument.
  AddOperationTool<GetBuildInput, GetBuildOutput>(
      tools, rt, {"vandrel_get_build", "Get build", ReadOnly}, "Get metadata for a single build.",
      operations::GetBuild, BuildOf, &GetBuildOutput::Build_);
  AddOperationTool<GetBuildInput, GetBuildManifestOutput>(
      tools, rt, {"vandrel_get_build_manifest", "Get build manifest", ReadOnly},
      "Get the project manifest captured for a build.", operations::GetBuildManifest, BuildOf,
      &GetBuildManifestOutput::Manifest_);
  // Returns just the component list of the manifest that vandrel_get_build_manifest returns whole.
  // A caller can take a component name from here and pass it to vandrel_get_build_component.
  AddOperationTool<GetBuildInput, ListBuildComponentsOutput>(
      tools, rt, {"vandrel_list_build_components", "List build components", ReadOnly},
      "List manifest components captured for a build.", operations::ListBuildComponents, BuildOf,
      &ListBuildComponentsOutput::Components_);
  AddOperationTool<GetBuildComponentInput, GetBuildComponentOutput>(
      tools, rt, {"vandrel_get_build_component", "Get build component", ReadOnly},
      "Get one manifest component captured for a build.", operations::GetBuildComponent, ComponentOf,
      &GetBuildComponentOutput::Component_);
  AddOperationTool<GetBuildInput, ListBuildCommitsOutput>(
      tools, rt, {"vandrel_list_build_commits", "List build commits", ReadOnly},
      "List commits associated with a build.", operations::ListBuildCommits, BuildOf,
      &ListBuildCommitsOutput::Commits_);
  // Vulnerability data comes in three depths: totals for the build here, a report per component
  // next, and then a single entry picked by its id.
  AddOperationTool<GetBuildInput, GetBuildVulnerabilitySummaryOutput>(
      tools, rt, {"vandrel_get_build_vulnerability_summary", "Get build vulnerability summary", ReadOnly},
      "Get vulnerability totals for a build.", operations::GetBuildVulnerabilitySummary, BuildOf,
      &GetBuildVulnerabilitySummaryOutput::Summary_);
  AddOperationTool<GetBuildComponentInput, GetBuildComponentVulnerabilitiesOutput>(
      tools, rt, {"vandrel_get_build_component_vulnerabilities", "Get build component vulnerabilities", ReadOnly},
      "Get the vulnerability report for one component in a build.", operations::GetBuildComponentVulnerabilities,
      ComponentOf, &GetBuildComponentVulnerabilitiesOutput::Report_);
  AddOperationTool<GetBuildComponentVulnerabilityInput, GetBuildComponentVulnerabilityOutput>(
      tools, rt, {"vandrel_get_build_component_vulnerability", "Get build component vulnerability", ReadOnly},
      "Get one vulnerability from a component vulnerability report by id.",
      operations::GetBuildComponentVulnerability,
      [](const GetBuildComponentVulnerabilityInput& in) {
        // All four slots are in use only here. For project 'shop', build 'master_b123', component
        // 'api' and id 'CVE-2024-12345', the options hold those four values in that order.
        return operations::BuildOptions{in.Project, in.Build, in.Component, in.Vulnerability};
      },
      &GetBuildComponentVulnerabilityOutput::Vulnerability_);
  // No output type or member pointer is passed, unlike in the calls above, so the shape of the
  // answer is up to AddWaitTool. Running out of time is reported as `timed_out: true`, which
  // leaves the caller free to call again with the same build.
  AddWaitTool<WaitForBuildInput>(
      tools, rt, {"vandrel_wait_for_build", "Wait for build", ReadOnly},
      "Block until a build reaches a terminal status (succeeded/failed/cancelled) or the timeout elapses, then "
      "return the final build object. Use this instead of a client-side polling loop after `vandrel_push_build`: "
      "the server polls on the caller's behalf and returns once. Returns `timed_out: true` if the build was still "
      "in progress when the budget ran out (the caller can decide to keep waiting).",
      operations::WaitForBuild, [](const WaitForBuildInput& in) {
        // Covers what wait tools have in common. The project, poll interval and timeout are not
        // set in this mapping, so they have to come from WaitOptionsOf.
        auto o = WaitOptionsOf<operations::WaitForBuildOptions>(in);
        // The build name is specific to this wait, so it is added by hand; without it the options
        // would not say which build to poll.
        o.Build = in.Build;
        return o;
      });
}

}  // namespace mcp
