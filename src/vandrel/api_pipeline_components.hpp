/*
 * Describes the HTTP operations on a stage's components as constants, and ties each one to its
 * result type and inputs in a request alias. RunOperation works from such a constant: it fills the
 * path, checks the body, builds the query, then sends. Path values are matched to placeholders by
 * position, so project, stage and component must be handed over in that order. A refusal before
 * sending comes back without an answer, while an answer from status 300 on comes back together
 * with its error.
 */
#pragma once
// The running components of a stage.

#include <optional>

#include "vandrel/api_inputs.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/model_deployed_component.hpp"
#include "vandrel/model_deployed_component_status.hpp"
#include "vandrel/model_exec_request.hpp"
#include "vandrel/model_exec_response.hpp"
#include "vandrel/model_log_result.hpp"
#include "vandrel/model_port_forward_request.hpp"
#include "vandrel/model_port_forward_response.hpp"

namespace vandrel {

// The aliases below merely name this class as a template argument, for which an incomplete type is
// enough, so the header need not include its definition.
class PipelineAPIService;

// The type is spelled from ::vandrel:: because the second argument is the same identifier, and a
// member of that name would hide the type from unqualified lookup.
VANDREL_BODY_INPUT(ExecRequestBody, ExecRequest, ::vandrel::ExecRequest, "execRequest")
VANDREL_BODY_INPUT(PortForwardRequestBody, PortForwardRequest, ::vandrel::PortForwardRequest, "portForwardRequest")

inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsComponentExecPost{
    "PipelineProjectsProjectStagesStageComponentsComponentExecPost", "POST",
    "/pipeline/projects/{project}/stages/{stage}/components/{component}/exec", BodyUse::Required};
// With "shop", "prod" and "web" the path becomes
// /pipeline/projects/shop/stages/prod/components/web. A component named ".." is refused, as the
// normalised address would be the stage itself.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsComponentGet{
    "PipelineProjectsProjectStagesStageComponentsComponentGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/components/{component}"};
// BodyUse::None leaves the query as the one way for the search and page inputs to travel. An unset
// value without a fallback is left out of it.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsComponentLogsGet{
    "PipelineProjectsProjectStagesStageComponentsComponentLogsGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/components/{component}/logs"};
// Optional rather than Required: a call without a body is still sent, with the JSON text null and
// a JSON content type, instead of failing beforehand.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsComponentPortForwardPost{
    "PipelineProjectsProjectStagesStageComponentsComponentPortForwardPost", "POST",
    "/pipeline/projects/{project}/stages/{stage}/components/{component}/port-forward", BodyUse::Optional};
// As a POST this refuses an empty component even where the configuration lets reads through, so
// ".../components//restart" is never sent.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsComponentRestartPost{
    "PipelineProjectsProjectStagesStageComponentsComponentRestartPost", "POST",
    "/pipeline/projects/{project}/stages/{stage}/components/{component}/restart"};
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsComponentStartPost{
    "PipelineProjectsProjectStagesStageComponentsComponentStartPost", "POST",
    "/pipeline/projects/{project}/stages/{stage}/components/{component}/start"};
// A GET, so an empty name passes unless RefuseEmptyReadNames is set; "." and ".." are refused
// either way.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsComponentStatusGet{
    "PipelineProjectsProjectStagesStageComponentsComponentStatusGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/components/{component}/status"};
// Bodyless like the start operation, so KillFlag goes into the query.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsComponentStopPost{
    "PipelineProjectsProjectStagesStageComponentsComponentStopPost", "POST",
    "/pipeline/projects/{project}/stages/{stage}/components/{component}/stop"};
// Takes two path values, not three, and answers with a list of the type that the single read
// returns.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageComponentsGet{
    "PipelineProjectsProjectStagesStageComponentsGet", "GET", "/pipeline/projects/{project}/stages/{stage}/components"};

using ApiPipelineProjectsProjectStagesStageComponentsComponentExecPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsComponentExecPost,
               std::optional<ExecResponse>, ExecRequestBody>;
using ApiPipelineProjectsProjectStagesStageComponentsComponentGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsComponentGet,
               std::optional<DeployedComponent>>;
using ApiPipelineProjectsProjectStagesStageComponentsComponentLogsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsComponentLogsGet,
               std::optional<LogResult>, SearchInput, PageInputs>;
using ApiPipelineProjectsProjectStagesStageComponentsComponentPortForwardPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsComponentPortForwardPost,
               std::optional<PortForwardResponse>, PortForwardRequestBody>;
using ApiPipelineProjectsProjectStagesStageComponentsComponentRestartPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsComponentRestartPost,
               std::optional<ApiResponse>>;
using ApiPipelineProjectsProjectStagesStageComponentsComponentStartPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsComponentStartPost,
               std::optional<ApiResponse>, NowFlag>;
using ApiPipelineProjectsProjectStagesStageComponentsComponentStatusGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsComponentStatusGet,
               std::optional<DeployedComponentStatus>>;
using ApiPipelineProjectsProjectStagesStageComponentsComponentStopPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsComponentStopPost,
               std::optional<ApiResponse>, KillFlag>;
using ApiPipelineProjectsProjectStagesStageComponentsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageComponentsGet,
               std::optional<List<DeployedComponent>>>;

}  // namespace vandrel
