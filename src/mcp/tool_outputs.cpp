#include "mcp/tool_outputs.hpp"

#include "vandrel/json_codec.hpp"

namespace mcp {

VANDREL_RECORD_CODEC(ResponseStatusOutput)
VANDREL_RECORD_CODEC(ApiResponseOutput)
VANDREL_RECORD_CODEC(ReleaseOutput)

}  // namespace mcp
