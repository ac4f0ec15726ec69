/*
 * Defines ProjectSshKeyResponse's codec functions; the JSON key "public-key" has a hyphen.
 */
#include "vandrel/model_project_ssh_key_response.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ProjectSshKeyResponse)

}  // namespace vandrel
