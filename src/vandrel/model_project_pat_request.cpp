/*
 * Defines ProjectPatRequest's codec functions; name and token are always encoded.
 */
#include "vandrel/model_project_pat_request.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ProjectPatRequest)

}  // namespace vandrel
