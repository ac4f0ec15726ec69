#include "vandrel/model_platform.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(Platform)

}  // namespace vandrel
