/*
 * Defines ProjectNew's codec functions; only repo_url is a required field.
 */
#include "vandrel/model_project_new.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ProjectNew)

}  // namespace vandrel
