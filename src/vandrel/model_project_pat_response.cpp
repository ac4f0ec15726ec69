/*
 * Defines ProjectPatResponse's codec functions; an absent name is left out.
 */
#include "vandrel/model_project_pat_response.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ProjectPatResponse)

}  // namespace vandrel
