#include "vandrel/model_build.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(Build)

}  // namespace vandrel
