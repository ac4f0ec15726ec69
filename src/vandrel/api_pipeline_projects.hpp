/*
 * Describes the operations on outposts and projects, including the keys, members, notifications
 * and build webhook that hang below a project's path. Each constant holds the method, path
 * template and body use, and a request alias adds the result type and the inputs. RunOperation
 * turns the constant into one HTTP request and treats status 300 and above as an error. That error
 * carries the platform's decoded envelope when the body can be read as one, except for the member
 * removal, which switches this off.
 */
#pragma once
// Projects as a whole: outposts, the project list, a project, the keys to its repository, its
// members, notifications and build webhook.

#include <optional>

#include "vandrel/api_inputs.hpp"
#include "vandrel/model_build_web_hook_response.hpp"
#include "vandrel/model_notifications.hpp"
#include "vandrel/model_outpost_response.hpp"
#include "vandrel/model_project.hpp"
#include "vandrel/model_project_member.hpp"
#include "vandrel/model_project_new.hpp"
#include "vandrel/model_project_pat_request.hpp"
#include "vandrel/model_project_pat_response.hpp"
#include "vandrel/model_project_ssh_key_response.hpp"
#include "vandrel/model_roles_request.hpp"

namespace vandrel {

// Named in the aliases as a template argument and nothing more, so the incomplete type will do.
class PipelineAPIService;

// Each of these bodies serves one PUT below, and all three are Required there: leaving one out
// ends the call before anything is sent.
VANDREL_BODY_INPUT(ProjectPatRequestBody, ProjectPatRequest, ::vandrel::ProjectPatRequest, "projectPatRequest")
VANDREL_BODY_INPUT(RolesRequestBody, RolesRequest, ::vandrel::RolesRequest, "rolesRequest")
VANDREL_BODY_INPUT(ProjectNewBody, ProjectNew, ::vandrel::ProjectNew, "projectNew")

inline constexpr OperationSpec kPipelineOutpostsOutpostGet{"PipelineOutpostsOutpostGet", "GET",
                                                           "/pipeline/outposts/{outpost}"};
// Without placeholders the template needs no path values. AllFlag and ArchivedFlag are the whole
// input, and with no body they can reach the platform in the query alone.
inline constexpr OperationSpec kPipelineProjectsGet{"PipelineProjectsGet", "GET", "/pipeline/projects"};
// An empty name would leave "/pipeline/projects/", the address of the list, so for this method it
// is refused outright. The result type is Project, so the answer to a delete is decoded and not
// dropped.
inline constexpr OperationSpec kPipelineProjectsProjectDelete{"PipelineProjectsProjectDelete", "DELETE",
                                                              "/pipeline/projects/{project}"};
// Same template as the delete, but a read: an empty name is let through unless
// RefuseEmptyReadNames is set, and the request then goes to "/pipeline/projects/".
inline constexpr OperationSpec kPipelineProjectsProjectGet{"PipelineProjectsProjectGet", "GET",
                                                           "/pipeline/projects/{project}"};
// The result type is void, so success shows as a missing error; the raw answer is still returned
// to the caller.
inline constexpr OperationSpec kPipelineProjectsProjectKeysPatDelete{"PipelineProjectsProjectKeysPatDelete", "DELETE",
                                                                     "/pipeline/projects/{project}/keys/pat"};
// Reads into ProjectPatResponse, a different type from the ProjectPatRequest that the PUT sends,
// so what was read cannot be passed straight back.
inline constexpr OperationSpec kPipelineProjectsProjectKeysPatGet{"PipelineProjectsProjectKeysPatGet", "GET",
                                                                  "/pipeline/projects/{project}/keys/pat"};
// Returns void, so a caller who wants to see the outcome has to issue the GET above afterwards.
inline constexpr OperationSpec kPipelineProjectsProjectKeysPatPut{
    "PipelineProjectsProjectKeysPatPut", "PUT", "/pipeline/projects/{project}/keys/pat", BodyUse::Required};
inline constexpr OperationSpec kPipelineProjectsProjectKeysSshDelete{"PipelineProjectsProjectKeysSshDelete", "DELETE",
                                                                     "/pipeline/projects/{project}/keys/ssh"};
// Shares its result type with the POST below, so one piece of code can handle a key that was read
// and one that was just requested.
inline constexpr OperationSpec kPipelineProjectsProjectKeysSshGet{"PipelineProjectsProjectKeysSshGet", "GET",
                                                                  "/pipeline/projects/{project}/keys/ssh"};
// Unlike the PAT, which a PUT takes from its body, this POST sends no body at all: the caller
// supplies just the project, and the key data comes back in the answer.
inline constexpr OperationSpec kPipelineProjectsProjectKeysSshPost{"PipelineProjectsProjectKeysSshPost", "POST",
                                                                   "/pipeline/projects/{project}/keys/ssh"};
// The path ends at the collection, so it takes the project alone, where the operations on one
// member take project and then user.
inline constexpr OperationSpec kPipelineProjectsProjectMembersGet{"PipelineProjectsProjectMembersGet", "GET",
                                                                  "/pipeline/projects/{project}/members"};
// Removing a member asks for no type of answer and reads no envelope from a failed one: its error
// is always the status line, with the body kept as it came.
inline constexpr OperationSpec kPipelineProjectsProjectMembersUserDelete{
    "PipelineProjectsProjectMembersUserDelete", "DELETE", "/pipeline/projects/{project}/members/{user}", BodyUse::None,
    {}, false};
// Leaves the last two fields at their defaults. The removal above has to write out BodyUse::None
// and {} before its false, because the initialisers are matched to fields by position. The values
// must come as project, then user: both are strings, so swapping them would compile and address
// something else.
inline constexpr OperationSpec kPipelineProjectsProjectMembersUserPut{
    "PipelineProjectsProjectMembersUserPut", "PUT", "/pipeline/projects/{project}/members/{user}", BodyUse::Required};
// The result is a single Notifications record rather than a List, although the inputs ask for one
// page of it.
inline constexpr OperationSpec kPipelineProjectsProjectNotificationsGet{
    "PipelineProjectsProjectNotificationsGet", "GET", "/pipeline/projects/{project}/notifications"};
// The project's name travels in the path and its content in the body, so ProjectNew does not
// decide which address is written to. The answer is read as Project, the type the GET returns.
inline constexpr OperationSpec kPipelineProjectsProjectPut{"PipelineProjectsProjectPut", "PUT",
                                                           "/pipeline/projects/{project}", BodyUse::Required};
// The webhook is a single resource per project with a fixed path, so no identifier is needed to
// remove it.
inline constexpr OperationSpec kPipelineProjectsProjectWebhooksBuildDelete{
    "PipelineProjectsProjectWebhooksBuildDelete", "DELETE", "/pipeline/projects/{project}/webhooks/build"};
inline constexpr OperationSpec kPipelineProjectsProjectWebhooksBuildGet{
    "PipelineProjectsProjectWebhooksBuildGet", "GET", "/pipeline/projects/{project}/webhooks/build"};
// Bodyless, so the project in the path is the only thing a caller chooses. It shares its result
// type with the GET, which lets the answer be used without a second request.
inline constexpr OperationSpec kPipelineProjectsProjectWebhooksBuildPost{
    "PipelineProjectsProjectWebhooksBuildPost", "POST", "/pipeline/projects/{project}/webhooks/build"};

using ApiPipelineOutpostsOutpostGetRequest =
    ApiRequest<PipelineAPIService, kPipelineOutpostsOutpostGet, std::optional<OutpostResponse>>;
using ApiPipelineProjectsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsGet, std::optional<List<Project>>, AllFlag, ArchivedFlag>;
using ApiPipelineProjectsProjectDeleteRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectDelete, std::optional<Project>>;
using ApiPipelineProjectsProjectGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectGet, std::optional<Project>>;
using ApiPipelineProjectsProjectKeysPatDeleteRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectKeysPatDelete, void>;
using ApiPipelineProjectsProjectKeysPatGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectKeysPatGet, std::optional<ProjectPatResponse>>;
using ApiPipelineProjectsProjectKeysPatPutRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectKeysPatPut, void, ProjectPatRequestBody>;
using ApiPipelineProjectsProjectKeysSshDeleteRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectKeysSshDelete, void>;
using ApiPipelineProjectsProjectKeysSshGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectKeysSshGet, std::optional<ProjectSshKeyResponse>>;
using ApiPipelineProjectsProjectKeysSshPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectKeysSshPost, std::optional<ProjectSshKeyResponse>>;
using ApiPipelineProjectsProjectMembersGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectMembersGet, std::optional<List<ProjectMember>>>;
using ApiPipelineProjectsProjectMembersUserDeleteRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectMembersUserDelete, void>;
using ApiPipelineProjectsProjectMembersUserPutRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectMembersUserPut, void, RolesRequestBody>;
using ApiPipelineProjectsProjectNotificationsGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectNotificationsGet, std::optional<Notifications>, PageInputs>;
using ApiPipelineProjectsProjectPutRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectPut, std::optional<Project>, ProjectNewBody>;
using ApiPipelineProjectsProjectWebhooksBuildDeleteRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectWebhooksBuildDelete, void>;
using ApiPipelineProjectsProjectWebhooksBuildGetRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectWebhooksBuildGet, std::optional<BuildWebHookResponse>>;
using ApiPipelineProjectsProjectWebhooksBuildPostRequest =
    ApiRequest<PipelineAPIService, kPipelineProjectsProjectWebhooksBuildPost, std::optional<BuildWebHookResponse>>;

}  // namespace vandrel
