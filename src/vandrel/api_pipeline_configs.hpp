/*
 * Describes the reads and writes of a stage's configurations and of its continuous delivery, each
 * as a constant that a request alias joins to a result type and inputs. Reads and writes of one
 * resource share a path and differ in method and body use. RunOperation checks the path values
 * first and the required body second, so a call that lacks both reports the path. Several writes
 * have the result type void: their outcome is the error, or its absence, next to the raw answer.
 */
#pragma once
// The configurations of a stage and its continuous delivery.

#include <optional>

#include "vandrel/api_inputs.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/model_configuration_data.hpp"
#include "vandrel/model_continuous_delivery_configuration.hpp"
#include "vandrel/model_ingress_configuration.hpp"
#include "vandrel/model_scaling_configuration.hpp"
#include "vandrel/model_stage_configuration.hpp"
#include "vandrel/model_workload_identity_configuration.hpp"

namespace vandrel {

// A forward declaration suffices while the class is just a template argument here; code that uses
// its members needs the full definition.
class PipelineAPIService;

// The preprocessor splits macro arguments at commas and does not respect angle brackets. These
// list types fit because List takes a single argument here; a type with two would need an alias
// first. The quoted text is the body's name, the kind of text RunOperation puts before "is
// required and must be specified".
VANDREL_BODY_INPUT(ConfigurationDataBody, ConfigurationData, ::vandrel::List<::vandrel::ConfigurationData>,
                   "configurationData")
VANDREL_BODY_INPUT(WorkloadIdentityConfigurationBody, WorkloadIdentityConfiguration,
                   ::vandrel::List<::vandrel::WorkloadIdentityConfiguration>, "workloadIdentityConfiguration")
VANDREL_BODY_INPUT(IngressConfigurationBody, IngressConfiguration, ::vandrel::IngressConfiguration,
                   "ingressConfiguration")
VANDREL_BODY_INPUT(ContinuousDeliveryConfigurationBody, ContinuousDeliveryConfiguration,
                   ::vandrel::List<::vandrel::ContinuousDeliveryConfiguration>, "continuousDeliveryConfiguration")

inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigDataGet{
    "PipelineProjectsProjectStagesStageConfigsConfigDataGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}/data"};
// The method is passed on as written and also decides the path rules: anything but GET and HEAD
// counts as a change, so an empty {config} is refused here whatever the configuration says about
// reads.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigDataPatch{
    "PipelineProjectsProjectStagesStageConfigsConfigDataPatch", "PATCH",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}/data", BodyUse::Required};
// Sends the same body type to the same path as the PATCH above, so the method alone tells the
// platform which is meant. In HTTP terms PUT replaces the resource and PATCH changes part of it;
// picking the wrong alias would compile without complaint.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigDataPut{
    "PipelineProjectsProjectStagesStageConfigsConfigDataPut", "PUT",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}/data", BodyUse::Required};
// The check for empty names matters most here: with config "" the path would end in
// ".../configs/", and a delete of one configuration would be aimed at the whole collection.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigDelete{
    "PipelineProjectsProjectStagesStageConfigsConfigDelete", "DELETE",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}"};
// Answers with a list of the same element type that the PUT below takes, so a caller can read the
// list, edit it and send it back.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet{
    "PipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}/identities"};
// Required tests whether a body was given, not what it holds. A body set to an empty list
// therefore passes the check and is sent.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut{
    "PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut", "PUT",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}/identities", BodyUse::Required};
// Despite the plural path the result is one IngressConfiguration record, not a list.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigIngressesGet{
    "PipelineProjectsProjectStagesStageConfigsConfigIngressesGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}/ingresses"};
// Takes one record as its body, matching the read above; wrapping it in a list would change the
// JSON that is sent.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigIngressesPut{
    "PipelineProjectsProjectStagesStageConfigsConfigIngressesPut", "PUT",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}/ingresses", BodyUse::Required};
// Has no writing counterpart among these constants, which is why the scaling type gets no body
// input above.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsConfigScalingGet{
    "PipelineProjectsProjectStagesStageConfigsConfigScalingGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/configs/{config}/scaling"};
// Stops at the collection, so it takes project and stage alone; a third value would find no
// placeholder and be ignored.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageConfigsGet{
    "PipelineProjectsProjectStagesStageConfigsGet", "GET", "/pipeline/projects/{project}/stages/{stage}/configs"};
// Belongs to the stage and not to one configuration: the path has no {config} segment, and two
// path values fill it.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageContinuousDeliveryGet{
    "PipelineProjectsProjectStagesStageContinuousDeliveryGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/continuous-delivery"};
// Unlike the other PUT operations here, which yield void, this one has its answer read as an
// ApiResponse, so callers can look at a result beyond the error.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageContinuousDeliveryPut{
    "PipelineProjectsProjectStagesStageContinuousDeliveryPut", "PUT",
    "/pipeline/projects/{project}/stages/{stage}/continuous-delivery", BodyUse::Required};

using ApiPipelineProjectsProjectStagesStageConfigsConfigDataGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigDataGet,
               std::optional<List<ConfigurationData>>, ValuesFlag>;
using ApiPipelineProjectsProjectStagesStageConfigsConfigDataPatchRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigDataPatch, void,
               ConfigurationDataBody>;
using ApiPipelineProjectsProjectStagesStageConfigsConfigDataPutRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigDataPut, void,
               ConfigurationDataBody>;
using ApiPipelineProjectsProjectStagesStageConfigsConfigDeleteRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigDelete, std::optional<ApiResponse>>;
using ApiPipelineProjectsProjectStagesStageConfigsConfigIdentitiesGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet,
               std::optional<List<WorkloadIdentityConfiguration>>>;
using ApiPipelineProjectsProjectStagesStageConfigsConfigIdentitiesPutRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut, void,
               WorkloadIdentityConfigurationBody>;
using ApiPipelineProjectsProjectStagesStageConfigsConfigIngressesGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigIngressesGet,
               std::optional<IngressConfiguration>>;
using ApiPipelineProjectsProjectStagesStageConfigsConfigIngressesPutRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigIngressesPut, void,
               IngressConfigurationBody>;
using ApiPipelineProjectsProjectStagesStageConfigsConfigScalingGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsConfigScalingGet,
               std::optional<List<ScalingConfiguration>>>;
using ApiPipelineProjectsProjectStagesStageConfigsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageConfigsGet,
               std::optional<List<StageConfiguration>>>;
using ApiPipelineProjectsProjectStagesStageContinuousDeliveryGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageContinuousDeliveryGet,
               std::optional<List<ContinuousDeliveryConfiguration>>>;
using ApiPipelineProjectsProjectStagesStageContinuousDeliveryPutRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageContinuousDeliveryPut, std::optional<ApiResponse>,
               ContinuousDeliveryConfigurationBody>;

}  // namespace vandrel
