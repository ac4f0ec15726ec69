/*
 * Describes the operations on a project's stages and on their backups, logs and releases, as
 * constants that request aliases combine with result types and inputs. RunOperation takes a
 * constant, puts the escaped path values into its template in order, and refuses names that would
 * shift the request to another resource. A missing required body also ends the call before
 * sending. Afterwards the answer is returned even when its status makes it an error, so the body
 * stays available.
 */
#pragma once
// The stages of a project, their backups, logs and releases.

#include <optional>

#include "vandrel/api_inputs.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/model_backup.hpp"
#include "vandrel/model_create_backup_request.hpp"
#include "vandrel/model_log_result.hpp"
#include "vandrel/model_release.hpp"
#include "vandrel/model_release_push.hpp"
#include "vandrel/model_stage.hpp"
#include "vandrel/model_stage_new.hpp"

namespace vandrel {

// Incomplete on purpose: the aliases need the name, not the members, and users of the members
// include the definition themselves.
class PipelineAPIService;

// Each body type is used by one operation below, which marks it Required. The qualified type in
// the third argument keeps it distinct from the identical bare name in the second.
VANDREL_BODY_INPUT(CreateBackupRequestBody, CreateBackupRequest, ::vandrel::CreateBackupRequest, "createBackupRequest")
VANDREL_BODY_INPUT(StageNewBody, StageNew, ::vandrel::StageNew, "stageNew")
VANDREL_BODY_INPUT(ReleasePushBody, ReleasePush, ::vandrel::ReleasePush, "releasePush")

inline constexpr OperationSpec kPipelineProjectsProjectStagesGet{"PipelineProjectsProjectStagesGet", "GET",
                                                                 "/pipeline/projects/{project}/stages"};
// Three placeholders are filled from left to right: "shop", "prod" and "b7" give
// /pipeline/projects/shop/stages/prod/backups/b7. Each value is escaped before it goes in.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageBackupsBackupGet{
    "PipelineProjectsProjectStagesStageBackupsBackupGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/backups/{backup}"};
// Starts work on the platform, so its names are checked as for a change. A backup named ".." would
// normalise to ".../stages/prod/restore" and an empty one would leave "backups//restore"; both are
// refused before sending.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageBackupsBackupRestorePost{
    "PipelineProjectsProjectStagesStageBackupsBackupRestorePost", "POST",
    "/pipeline/projects/{project}/stages/{stage}/backups/{backup}/restore"};
// Same path as the POST below; the method alone separates listing the backups from asking for a
// new one.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageBackupsGet{
    "PipelineProjectsProjectStagesStageBackupsGet", "GET", "/pipeline/projects/{project}/stages/{stage}/backups"};
// The answer is read as an ApiResponse and not as a Backup, so the new backup's own record has to
// be fetched through the reads above.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageBackupsPost{
    "PipelineProjectsProjectStagesStageBackupsPost", "POST", "/pipeline/projects/{project}/stages/{stage}/backups",
    BodyUse::Required};
// Has a path segment of its own instead of a reserved name under "releases", so it cannot collide
// with a release that happens to be called the same.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageCurrentReleaseGet{
    "PipelineProjectsProjectStagesStageCurrentReleaseGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/current-release"};
// An empty stage would turn the address into the project's collection of stages, which is why a
// delete refuses it regardless of the setting for reads. The answer is decoded as a Stage.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageDelete{
    "PipelineProjectsProjectStagesStageDelete", "DELETE", "/pipeline/projects/{project}/stages/{stage}"};
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageGet{"PipelineProjectsProjectStagesStageGet", "GET",
                                                                      "/pipeline/projects/{project}/stages/{stage}"};
// Covers the stage without naming a component. Log text may hold stray bytes: a JSON answer that
// is not valid UTF-8 is repaired before decoding, so such a line does not fail the call.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageLogsGet{
    "PipelineProjectsProjectStagesStageLogsGet", "GET", "/pipeline/projects/{project}/stages/{stage}/logs"};
// Sends StageNew but reads back Stage, the type the GET and DELETE on this path return too.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStagePut{
    "PipelineProjectsProjectStagesStagePut", "PUT", "/pipeline/projects/{project}/stages/{stage}", BodyUse::Required};
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageReleasesGet{
    "PipelineProjectsProjectStagesStageReleasesGet", "GET", "/pipeline/projects/{project}/stages/{stage}/releases"};
// Combines a required body with a query input: DryRunFlag goes into the query, so the ReleasePush
// sent is the same for a dry run and a real one. A caller who forgets the flag sends a valid
// request for a real release.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageReleasesPost{
    "PipelineProjectsProjectStagesStageReleasesPost", "POST", "/pipeline/projects/{project}/stages/{stage}/releases",
    BodyUse::Required};
// Yields the same Release type as the current-release read and the POST above, so their results
// are interchangeable for the code that handles them.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageReleasesReleaseGet{
    "PipelineProjectsProjectStagesStageReleasesReleaseGet", "GET",
    "/pipeline/projects/{project}/stages/{stage}/releases/{release}"};
// Has neither body nor query input; project and stage are all it sends, and the answer is read as
// an ApiResponse, not as the changed Stage.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageResumePost{
    "PipelineProjectsProjectStagesStageResumePost", "POST", "/pipeline/projects/{project}/stages/{stage}/resume"};
// Differs from the resume operation in its last path segment alone. Both aliases have the same
// shape, so the compiler will not notice if one is used for the other.
inline constexpr OperationSpec kPipelineProjectsProjectStagesStageSuspendPost{
    "PipelineProjectsProjectStagesStageSuspendPost", "POST", "/pipeline/projects/{project}/stages/{stage}/suspend"};

using ApiPipelineProjectsProjectStagesGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesGet, std::optional<List<Stage>>, ArchivedFlag>;
using ApiPipelineProjectsProjectStagesStageBackupsBackupGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageBackupsBackupGet, std::optional<Backup>>;
using ApiPipelineProjectsProjectStagesStageBackupsBackupRestorePostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageBackupsBackupRestorePost,
               std::optional<ApiResponse>>;
using ApiPipelineProjectsProjectStagesStageBackupsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageBackupsGet, std::optional<List<Backup>>>;
using ApiPipelineProjectsProjectStagesStageBackupsPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageBackupsPost, std::optional<ApiResponse>,
               CreateBackupRequestBody>;
using ApiPipelineProjectsProjectStagesStageCurrentReleaseGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageCurrentReleaseGet, std::optional<Release>>;
using ApiPipelineProjectsProjectStagesStageDeleteRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageDelete, std::optional<Stage>>;
using ApiPipelineProjectsProjectStagesStageGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageGet, std::optional<Stage>>;
using ApiPipelineProjectsProjectStagesStageLogsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageLogsGet, std::optional<LogResult>, SearchInput,
               PageInputs>;
using ApiPipelineProjectsProjectStagesStagePutRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStagePut, std::optional<Stage>, StageNewBody>;
using ApiPipelineProjectsProjectStagesStageReleasesGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageReleasesGet, std::optional<List<Release>>>;
using ApiPipelineProjectsProjectStagesStageReleasesPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageReleasesPost, std::optional<Release>,
               ReleasePushBody, DryRunFlag>;
using ApiPipelineProjectsProjectStagesStageReleasesReleaseGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageReleasesReleaseGet, std::optional<Release>>;
using ApiPipelineProjectsProjectStagesStageResumePostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageResumePost, std::optional<ApiResponse>>;
using ApiPipelineProjectsProjectStagesStageSuspendPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectStagesStageSuspendPost, std::optional<ApiResponse>>;

}  // namespace vandrel
