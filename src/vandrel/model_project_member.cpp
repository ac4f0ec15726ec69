/*
 * Defines ProjectMember's codec functions; roles, though required, may be absent in memory.
 */
#include "vandrel/model_project_member.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ProjectMember)

}  // namespace vandrel
