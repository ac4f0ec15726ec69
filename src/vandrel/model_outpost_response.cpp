#include "vandrel/model_outpost_response.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(OutpostResponse)

}  // namespace vandrel
