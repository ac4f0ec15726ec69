/*
 * Turns names of projects, stages, backups, releases and components into request values. Each
 * method packs the context, the service's address and its name arguments into one braced list, and
 * its declared return type alone decides which operation that list becomes. The path values carry
 * no names of their own, so their order is what ties them to a path. Bodies, flags and paging are
 * not parameters here; such inputs are set afterwards on the request, through const setters that
 * return the changed request.
 */
#pragma once
// The operations under "/pipeline": projects and everything that belongs to them.

#include <string>
#include <utility>

#include "vandrel/api_pipeline_components.hpp"
#include "vandrel/api_pipeline_stages.hpp"

namespace vandrel {

// Adds no data members of its own, and its methods are const, so building a request leaves the
// service unchanged and works through a const reference. The request is handed a pointer to this
// object, not a copy of it.
class PipelineAPIService : public service {
 public:
  // Static and constexpr, so code that knows the service only as a template argument can read it
  // without an object.
  static constexpr std::string_view kTypeName = "PipelineAPIService";

  ApiPipelineProjectsProjectStagesGetRequest PipelineProjectsProjectStagesGet(const Context& ctx,
                                                                              std::string project) const {
    // A bare braced list works as the return value only while the request type can be built
    // implicitly from these three parts; an explicit constructor there would break each method of
    // this class.
    return {ctx, this, {std::move(project)}};
  }
  ApiPipelineProjectsProjectStagesStageBackupsBackupGetRequest PipelineProjectsProjectStagesStageBackupsBackupGet(
      const Context& ctx, std::string project, std::string stage, std::string backup) const {
    // The values run from the outermost name to the innermost: ("shop", "prod", "b7") becomes
    // {"shop", "prod", "b7"}. All are strings, so a swapped pair would still compile and address
    // something else.
    return {ctx, this, {std::move(project), std::move(stage), std::move(backup)}};
  }
  ApiPipelineProjectsProjectStagesStageBackupsBackupRestorePostRequest
  PipelineProjectsProjectStagesStageBackupsBackupRestorePost(const Context& ctx, std::string project, std::string stage,
                                                             std::string backup) const {
    // The same list as for reading the backup; only the return type makes this the restore, so the
    // alias is what to check when copying one of these methods.
    return {ctx, this, {std::move(project), std::move(stage), std::move(backup)}};
  }
  ApiPipelineProjectsProjectStagesStageBackupsGetRequest PipelineProjectsProjectStagesStageBackupsGet(
      const Context& ctx, std::string project, std::string stage) const {
    // Two values, since the request concerns the stage's backups as a whole and no single backup
    // is named.
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageBackupsPostRequest PipelineProjectsProjectStagesStageBackupsPost(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  // Takes no release name, unlike the method further down that reads one given release and passes
  // it as a third value.
  ApiPipelineProjectsProjectStagesStageCurrentReleaseGetRequest PipelineProjectsProjectStagesStageCurrentReleaseGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageDeleteRequest PipelineProjectsProjectStagesStageDelete(const Context& ctx,
                                                                                              std::string project,
                                                                                              std::string stage) const {
    // This body is identical to those of the stage's get and put below. Exchanging the return
    // types would compile and turn a read into a delete.
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageGetRequest PipelineProjectsProjectStagesStageGet(const Context& ctx,
                                                                                        std::string project,
                                                                                        std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  // Concerns the logs of the stage as a whole; the component method of the similar name adds the
  // component as a third value.
  ApiPipelineProjectsProjectStagesStageLogsGetRequest PipelineProjectsProjectStagesStageLogsGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  // The arguments only say which stage is meant; what to write to it is not passed in this call.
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
    // Listing and posting releases take the same two values and differ here only in the request
    // type returned.
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
  ApiPipelineProjectsProjectStagesStageReleasesReleaseGetRequest PipelineProjectsProjectStagesStageReleasesReleaseGet(
      const Context& ctx, std::string project, std::string stage, std::string release) const {
    // The release comes last, after the project and stage it is looked up under; an empty name is
    // handed on like any other, as nothing is checked here.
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
  // From here on a component is addressed by project, stage and component together, in that order;
  // its name alone is not enough. The command to run is not among the arguments.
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
    // The strings are taken by value and moved on, so a caller's own variables keep their contents
    // and a temporary is not copied into the parameter.
    return {ctx, this, {std::move(project), std::move(stage), std::move(component)}};
  }
  ApiPipelineProjectsProjectStagesStageComponentsComponentRestartPostRequest
  PipelineProjectsProjectStagesStageComponentsComponentRestartPost(const Context& ctx, std::string project,
                                                                   std::string stage, std::string component) const {
    // Restart, start and stop share one signature and one body, so a call such as (ctx, "shop",
    // "prod", "web") yields the same three values for each, and only the return type tells them
    // apart.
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
  // Drops the component value, leaving project and stage, because it asks for the stage's
  // components rather than one of them.
  ApiPipelineProjectsProjectStagesStageComponentsGetRequest PipelineProjectsProjectStagesStageComponentsGet(
      const Context& ctx, std::string project, std::string stage) const {
    return {ctx, this, {std::move(project), std::move(stage)}};
  }
};

}  // namespace vandrel
