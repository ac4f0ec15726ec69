#include "vandrel/model_log_result.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(LogResult)

}  // namespace vandrel
