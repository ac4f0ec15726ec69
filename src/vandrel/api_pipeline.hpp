#pragma once
// The operations under "/pipeline": projects and everything that belongs to them.

#include <string>
#include <utility>

#include "vandrel/api_pipeline_builds.hpp"
#include "vandrel/api_pipeline_components.hpp"
#include "vandrel/api_pipeline_configs.hpp"
#include "vandrel/api_pipeline_projects.hpp"
#include "vandrel/api_pipeline_stages.hpp"

namespace vandrel {

class PipelineAPIService : public service {
 public:
  static constexpr std::string_view kTypeName = "PipelineAPIService";

  ApiPipelineOutpostsOutpostGetRequest PipelineOutpostsOutpostGet(const Context& ctx, std::string outpost) const {
    return {ctx, this, {std::move(outpost)}};
  }
  ApiPipelineProjectsGetRequest PipelineProjectsGet(const Context& ctx) const { return {ctx, this, {}}; }
  ApiPipelineProjectsProjectDeleteRequest PipelineProjectsProjectDelete(const Context& ctx, std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectGetRequest PipelineProjectsProjectGet(const Context& ctx, std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectKeysPatDeleteRequest PipelineProjectsProjectKeysPatDelete(const Context& ctx,
                                                                                      std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectKeysPatGetRequest PipelineProjectsProjectKeysPatGet(const Context& ctx,
                                                                                std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectKeysPatPutRequest PipelineProjectsProjectKeysPatPut(const Context& ctx,
                                                                                std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectKeysSshDeleteRequest PipelineProjectsProjectKeysSshDelete(const Context& ctx,
                                                                                      std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectKeysSshGetRequest PipelineProjectsProjectKeysSshGet(const Context& ctx,
                                                                                std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectKeysSshPostRequest PipelineProjectsProjectKeysSshPost(const Context& ctx,
                                                                                  std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectMembersGetRequest PipelineProjectsProjectMembersGet(const Context& ctx,
                                                                                std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectMembersUserDeleteRequest PipelineProjectsProjectMembersUserDelete(const Context& ctx,
                                                                                              std::string project,
                                                                                              std::string user) const {
    return {ctx, this, {std::move(project), std::move(user)}};
  }
  ApiPipelineProjectsProjectMembersUserPutRequest PipelineProjectsProjectMembersUserPut(const Context& ctx,
                                                                                        std::string project,
                                                                                        std::string user) const {
    return {ctx, this, {std::move(project), std::move(user)}};
  }
  ApiPipelineProjectsProjectNotificationsGetRequest PipelineProjectsProjectNotificationsGet(const Context& ctx,
                                                                                            std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectPutRequest PipelineProjectsProjectPut(const Context& ctx, std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectWebhooksBuildDeleteRequest PipelineProjectsProjectWebhooksBuildDelete(
      const Context& ctx, std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectWebhooksBuildGetRequest PipelineProjectsProjectWebhooksBuildGet(const Context& ctx,
                                                                                            std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectWebhooksBuildPostRequest PipelineProjectsProjectWebhooksBuildPost(
      const Context& ctx, std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectBuildsBuildCommitsGetRequest PipelineProjectsProjectBuildsBuildCommitsGet(
      const Context& ctx, std::string project, std::string build) const {
    return {ctx, this, {std::move(project), std::move(build)}};
  }
  ApiPipelineProjectsProjectBuildsBuildComponentsComponentGetRequest
  PipelineProjectsProjectBuildsBuildComponentsComponentGet(const Context& ctx, std::string project, std::string build,
                                                           std::string component) const {
    return {ctx, this, {std::move(project), std::move(build), std::move(component)}};
  }
  ApiPipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGetRequest
  PipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGet(const Context& ctx, std::string project,
                                                                          std::string build,
                                                                          std::string component) const {
    return {ctx, this, {std::move(project), std::move(build), std::move(component)}};
  }
  ApiPipelineProjectsProjectBuildsBuildComponentsGetRequest PipelineProjectsProjectBuildsBuildComponentsGet(
      const Context& ctx, std::string project, std::string build) const {
    return {ctx, this, {std::move(project), std::move(build)}};
  }
  ApiPipelineProjectsProjectBuildsBuildGetRequest PipelineProjectsProjectBuildsBuildGet(const Context& ctx,
                                                                                        std::string project,
                                                                                        std::string build) const {
    return {ctx, this, {std::move(project), std::move(build)}};
  }
  ApiPipelineProjectsProjectBuildsBuildLogsGetRequest PipelineProjectsProjectBuildsBuildLogsGet(
      const Context& ctx, std::string project, std::string build) const {
    return {ctx, this, {std::move(project), std::move(build)}};
  }
  ApiPipelineProjectsProjectBuildsBuildManifestGetRequest PipelineProjectsProjectBuildsBuildManifestGet(
      const Context& ctx, std::string project, std::string build) const {
    return {ctx, this, {std::move(project), std::move(build)}};
  }
  ApiPipelineProjectsProjectBuildsBuildVulnerabilitiesGetRequest PipelineProjectsProjectBuildsBuildVulnerabilitiesGet(
      const Context& ctx, std::string project, std::string build) const {
    return {ctx, this, {std::move(project), std::move(build)}};
  }
  ApiPipelineProjectsProjectBuildsGetRequest PipelineProjectsProjectBuildsGet(const Context& ctx,
                                                                              std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectBuildsPostRequest PipelineProjectsProjectBuildsPost(const Context& ctx,
                                                                                std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineValidatorsManifestPostRequest PipelineValidatorsManifestPost(const Context& ctx) const {
    return {ctx, this, {}};
  }
  ApiPipelineProjectsProjectStagesGetRequest PipelineProjectsProjectStagesGet(const Context& ctx,
                                                                              std::string project) const {
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectStagesStageBackupsBackupGetRequest PipelineProjectsProjectStagesStageBackupsBackupGet(
      const Context& ctx, std::string project, std::string stage, std::string backup) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(backup)}};
  }
  ApiPipelineProjectsProjectStagesStageBackupsBackupRestorePostRequest
  PipelineProjectsProjectStagesStageBackupsBackupRestorePost(const Context& ctx, std::string project, std::string stage,
                                                             std::string backup) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(backup)}};
  }
  ApiPipelineProjectsProjectStagesStageBackupsGetRequest PipelineProjectsProjectStagesStageBackupsGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageBackupsPostRequest PipelineProjectsProjectStagesStageBackupsPost(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageCurrentReleaseGetRequest PipelineProjectsProjectStagesStageCurrentReleaseGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageDeleteRequest PipelineProjectsProjectStagesStageDelete(const Context& ctx,
                                                                                              std::string project,
                                                                                              std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageGetRequest PipelineProjectsProjectStagesStageGet(const Context& ctx,
                                                                                        std::string project,
                                                                                        std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageLogsGetRequest PipelineProjectsProjectStagesStageLogsGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStagePutRequest PipelineProjectsProjectStagesStagePut(const Context& ctx,
                                                                                        std::string project,
                                                                                        std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageReleasesGetRequest PipelineProjectsProjectStagesStageReleasesGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageReleasesPostRequest PipelineProjectsProjectStagesStageReleasesPost(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageReleasesReleaseGetRequest PipelineProjectsProjectStagesStageReleasesReleaseGet(
      const Context& ctx, std::string project, std::string stage, std::string release) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(release)}};
  }
  ApiPipelineProjectsProjectStagesStageResumePostRequest PipelineProjectsProjectStagesStageResumePost(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageSuspendPostRequest PipelineProjectsProjectStagesStageSuspendPost(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentExecPostRequest
  PipelineProjectsProjectStagesStageComponentsComponentExecPost(const Context& ctx, std::string project,
                                                                std::string stage, std::string component) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentGetRequest
  PipelineProjectsProjectStagesStageComponentsComponentGet(const Context& ctx, std::string project, std::string stage,
                                                           std::string component) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentLogsGetRequest
  PipelineProjectsProjectStagesStageComponentsComponentLogsGet(const Context& ctx, std::string project,
                                                               std::string stage, std::string component) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentPortForwardPostRequest
  PipelineProjectsProjectStagesStageComponentsComponentPortForwardPost(const Context& ctx, std::string project,
                                                                       std::string stage, std::string component) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentRestartPostRequest
  PipelineProjectsProjectStagesStageComponentsComponentRestartPost(const Context& ctx, std::string project,
                                                                   std::string stage, std::string component) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentStartPostRequest
  PipelineProjectsProjectStagesStageComponentsComponentStartPost(const Context& ctx, std::string project,
                                                                 std::string stage, std::string component) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentStatusGetRequest
  PipelineProjectsProjectStagesStageComponentsComponentStatusGet(const Context& ctx, std::string project,
                                                                 std::string stage, std::string component) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentStopPostRequest
  PipelineProjectsProjectStagesStageComponentsComponentStopPost(const Context& ctx, std::string project,
                                                                std::string stage, std::string component) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsGetRequest PipelineProjectsProjectStagesStageComponentsGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigDataGetRequest
  PipelineProjectsProjectStagesStageConfigsConfigDataGet(const Context& ctx, std::string project, std::string stage,
                                                         std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigDataPatchRequest
  PipelineProjectsProjectStagesStageConfigsConfigDataPatch(const Context& ctx, std::string project, std::string stage,
                                                           std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigDataPutRequest
  PipelineProjectsProjectStagesStageConfigsConfigDataPut(const Context& ctx, std::string project, std::string stage,
                                                         std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigDeleteRequest PipelineProjectsProjectStagesStageConfigsConfigDelete(
      const Context& ctx, std::string project, std::string stage, std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigIdentitiesGetRequest
  PipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet(const Context& ctx, std::string project,
                                                               std::string stage, std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigIdentitiesPutRequest
  PipelineProjectsProjectStagesStageConfigsConfigIdentitiesPut(const Context& ctx, std::string project,
                                                               std::string stage, std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigIngressesGetRequest
  PipelineProjectsProjectStagesStageConfigsConfigIngressesGet(const Context& ctx, std::string project,
                                                              std::string stage, std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigIngressesPutRequest
  PipelineProjectsProjectStagesStageConfigsConfigIngressesPut(const Context& ctx, std::string project,
                                                              std::string stage, std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsConfigScalingGetRequest
  PipelineProjectsProjectStagesStageConfigsConfigScalingGet(const Context& ctx, std::string project, std::string stage,
                                                            std::string config) const {
    return {ctx, this, {std::move(project), std::move(stage), std::move(config)}};
  }
  ApiPipelineProjectsProjectStagesStageConfigsGetRequest PipelineProjectsProjectStagesStageConfigsGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageContinuousDeliveryGetRequest
  PipelineProjectsProjectStagesStageContinuousDeliveryGet(const Context& ctx, std::string project,
                                                          std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageContinuousDeliveryPutRequest
  PipelineProjectsProjectStagesStageContinuousDeliveryPut(const Context& ctx, std::string project,
                                                          std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
};

}  // namespace vandrel
