/*
 * Defines Release's codec functions; only name and build are required.
 */
#include "vandrel/model_release.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(Release)

}  // namespace vandrel
