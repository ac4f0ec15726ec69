/*
 * Defines ReleasePush's codec functions; both fields are optional to the codec.
 */
#include "vandrel/model_release_push.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ReleasePush)

}  // namespace vandrel
