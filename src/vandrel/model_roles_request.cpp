/*
 * Defines RolesRequest's codec functions; an unset role list differs from an empty one.
 */
#include "vandrel/model_roles_request.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(RolesRequest)

}  // namespace vandrel
