#include "vandrel/model_exec_request.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ExecRequest)

}  // namespace vandrel
