/*
 * Ties each build operation, and manifest validation, to a request type at compile time. A
 * constant gives the name, HTTP method, path and body use; the alias of the same name passes it to
 * ApiRequest with the service, the result type and the input pieces that add setters. Constant and
 * alias have to agree: an operation that takes a body needs a body piece, and one that is paged
 * needs the paging piece.
 */
#pragma once
// The builds of a project, what went into them and what was found in them, and manifest validation.

#include <optional>

#include "vandrel/api_inputs.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/model_build.hpp"
#include "vandrel/model_build_push.hpp"
#include "vandrel/model_git_commit_log.hpp"
#include "vandrel/model_log_result.hpp"
#include "vandrel/model_manifest_component.hpp"
#include "vandrel/model_manifest_validation_request.hpp"
#include "vandrel/model_project_manifest.hpp"
#include "vandrel/model_vulnerability_report.hpp"
#include "vandrel/model_vulnerability_summary.hpp"

namespace vandrel {

// A declaration is enough here, because the aliases use the service only as a template argument;
// its definition can follow in a header that includes the request types.
class PipelineAPIService;

// Makes a template over the final request type, which the aliases pass on unapplied. The macro's
// text already ends in a semicolon, so none follows its use.
VANDREL_BODY_INPUT(BuildPushBody, BuildPush, ::vandrel::BuildPush, "buildPush")
VANDREL_BODY_INPUT(ManifestValidationRequestBody, ManifestValidationRequest, ::vandrel::ManifestValidationRequest,
                   "manifestValidationRequest")

inline constexpr OperationSpec kPipelineProjectsProjectBuildsBuildCommitsGet{
    "PipelineProjectsProjectBuildsBuildCommitsGet", "GET", "/pipeline/projects/{project}/builds/{build}/commits"};
// Three placeholders, so a request needs three values in this order: project, build, component.
// The result is one ManifestComponent, the same record that the list of a build's components
// holds.
inline constexpr OperationSpec kPipelineProjectsProjectBuildsBuildComponentsComponentGet{
    "PipelineProjectsProjectBuildsBuildComponentsComponentGet", "GET",
    "/pipeline/projects/{project}/builds/{build}/components/{component}"};
// For one component the result is a VulnerabilityReport; the operation on the whole build, further
// down, gives a VulnerabilitySummary instead, so the two are not interchangeable.
inline constexpr OperationSpec kPipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGet{
    "PipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGet", "GET",
    "/pipeline/projects/{project}/builds/{build}/components/{component}/vulnerabilities"};
inline constexpr OperationSpec kPipelineProjectsProjectBuildsBuildComponentsGet{
    "PipelineProjectsProjectBuildsBuildComponentsGet", "GET", "/pipeline/projects/{project}/builds/{build}/components"};
inline constexpr OperationSpec kPipelineProjectsProjectBuildsBuildGet{"PipelineProjectsProjectBuildsBuildGet", "GET",
                                                                      "/pipeline/projects/{project}/builds/{build}"};
// Its alias adds SearchInput and PageInputs. With nothing set, the query carries from=0 and
// size=50 and neither "since" nor "query"; From(100) and Size(25) ask for the entries at offsets
// 100 to 124.
inline constexpr OperationSpec kPipelineProjectsProjectBuildsBuildLogsGet{
    "PipelineProjectsProjectBuildsBuildLogsGet", "GET", "/pipeline/projects/{project}/builds/{build}/logs"};
inline constexpr OperationSpec kPipelineProjectsProjectBuildsBuildManifestGet{
    "PipelineProjectsProjectBuildsBuildManifestGet", "GET", "/pipeline/projects/{project}/builds/{build}/manifest"};
inline constexpr OperationSpec kPipelineProjectsProjectBuildsBuildVulnerabilitiesGet{
    "PipelineProjectsProjectBuildsBuildVulnerabilitiesGet", "GET",
    "/pipeline/projects/{project}/builds/{build}/vulnerabilities"};
// Shares its path with the POST below, so the HTTP method is what separates listing builds from
// pushing one.
inline constexpr OperationSpec kPipelineProjectsProjectBuildsGet{"PipelineProjectsProjectBuildsGet", "GET",
                                                                 "/pipeline/projects/{project}/builds"};
// Optional lets a request go without a BuildPush, though the alias still offers its setter. The
// result type is void, so the caller gets no Build record back and has to read it through another
// operation.
inline constexpr OperationSpec kPipelineProjectsProjectBuildsPost{
    "PipelineProjectsProjectBuildsPost", "POST", "/pipeline/projects/{project}/builds", BodyUse::Optional};
// The path has no placeholders, so validation is not bound to a project or build: what is to be
// checked comes wholly from the required body, and the outcome is read as an ApiResponse.
inline constexpr OperationSpec kPipelineValidatorsManifestPost{"PipelineValidatorsManifestPost", "POST",
                                                               "/pipeline/validators/manifest", BodyUse::Required};

using ApiPipelineProjectsProjectBuildsBuildCommitsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsBuildCommitsGet, std::optional<List<GitCommitLog>>>;
using ApiPipelineProjectsProjectBuildsBuildComponentsComponentGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsBuildComponentsComponentGet,
               std::optional<ManifestComponent>>;
using ApiPipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGet,
               std::optional<VulnerabilityReport>>;
using ApiPipelineProjectsProjectBuildsBuildComponentsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsBuildComponentsGet,
               std::optional<List<ManifestComponent>>>;
using ApiPipelineProjectsProjectBuildsBuildGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsBuildGet, std::optional<Build>>;
using ApiPipelineProjectsProjectBuildsBuildLogsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsBuildLogsGet, std::optional<LogResult>, SearchInput,
               PageInputs>;
using ApiPipelineProjectsProjectBuildsBuildManifestGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsBuildManifestGet, std::optional<ProjectManifest>>;
using ApiPipelineProjectsProjectBuildsBuildVulnerabilitiesGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsBuildVulnerabilitiesGet,
               std::optional<VulnerabilitySummary>>;
using ApiPipelineProjectsProjectBuildsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsGet, std::optional<List<Build>>>;
using ApiPipelineProjectsProjectBuildsPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectBuildsPost, void, BuildPushBody>;
using ApiPipelineValidatorsManifestPostRequest = ApiRequest<PipelineAPIService, kPipelineValidatorsManifestPost,
                                                            std::optional<ApiResponse>, ManifestValidationRequestBody>;

}  // namespace vandrel
