/*
 * Defines ProjectManifest's codec functions; ToFieldTree shows absent components as null.
 */
#include "vandrel/model_project_manifest.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ProjectManifest)

}  // namespace vandrel
