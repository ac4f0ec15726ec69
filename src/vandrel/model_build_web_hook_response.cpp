#include "vandrel/model_build_web_hook_response.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(BuildWebHookResponse)

}  // namespace vandrel
