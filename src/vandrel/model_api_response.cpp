#include "vandrel/model_api_response.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ApiResponse)

}  // namespace vandrel
