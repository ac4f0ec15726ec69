/*
 * Defines Project's codec functions; name, repo_url and status are required.
 */
#include "vandrel/model_project.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(Project)

}  // namespace vandrel
