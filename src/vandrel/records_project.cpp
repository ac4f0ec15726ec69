// The codecs of the records of the platform, its users, projects and stages, and its answers
// and notifications.
#include "vandrel/model_access_key.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/model_api_response_message.hpp"
#include "vandrel/model_auth_provider.hpp"
#include "vandrel/model_notification.hpp"
#include "vandrel/model_notifications.hpp"
#include "vandrel/model_outpost_response.hpp"
#include "vandrel/model_platform.hpp"
#include "vandrel/model_project.hpp"
#include "vandrel/model_project_member.hpp"
#include "vandrel/model_project_new.hpp"
#include "vandrel/model_project_pat_request.hpp"
#include "vandrel/model_project_pat_response.hpp"
#include "vandrel/model_project_ssh_key_response.hpp"
#include "vandrel/model_roles_request.hpp"
#include "vandrel/model_stage.hpp"
#include "vandrel/model_stage_new.hpp"
#include "vandrel/model_user.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

// ApiResponse and ApiResponseMessage reach further than the other records here. ReadEnvelope
// decodes each non-empty body it is given as an ApiResponse, and ReadResponse counts a call as
// failed when the first message in it has a text, whatever the status was. A change to how these
// two decode can therefore change which calls are reported as failed, and not just how one record
// is read. The other 16 have no such part in ReadResponse.
VANDREL_RECORD_CODEC(AccessKey)
VANDREL_RECORD_CODEC(ApiResponse)
VANDREL_RECORD_CODEC(ApiResponseMessage)
VANDREL_RECORD_CODEC(AuthProvider)
VANDREL_RECORD_CODEC(Notification)
VANDREL_RECORD_CODEC(Notifications)
VANDREL_RECORD_CODEC(OutpostResponse)
VANDREL_RECORD_CODEC(Platform)
VANDREL_RECORD_CODEC(Project)
VANDREL_RECORD_CODEC(ProjectMember)
VANDREL_RECORD_CODEC(ProjectNew)
VANDREL_RECORD_CODEC(ProjectPatRequest)
VANDREL_RECORD_CODEC(ProjectPatResponse)
VANDREL_RECORD_CODEC(ProjectSshKeyResponse)
VANDREL_RECORD_CODEC(RolesRequest)
VANDREL_RECORD_CODEC(Stage)
VANDREL_RECORD_CODEC(StageNew)
VANDREL_RECORD_CODEC(User)

}  // namespace vandrel
