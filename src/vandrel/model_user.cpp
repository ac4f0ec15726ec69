/*
 * Defines User's codec functions; uid and name are required, email optional.
 */
#include "vandrel/model_user.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(User)

}  // namespace vandrel
