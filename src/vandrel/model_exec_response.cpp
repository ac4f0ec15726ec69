#include "vandrel/model_exec_response.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ExecResponse)

}  // namespace vandrel
