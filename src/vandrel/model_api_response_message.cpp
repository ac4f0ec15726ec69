#include "vandrel/model_api_response_message.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ApiResponseMessage)

}  // namespace vandrel
