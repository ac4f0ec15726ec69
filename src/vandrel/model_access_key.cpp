#include "vandrel/model_access_key.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(AccessKey)

}  // namespace vandrel
