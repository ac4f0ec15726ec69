#include "vandrel/model_auth_provider.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(AuthProvider)

}  // namespace vandrel
