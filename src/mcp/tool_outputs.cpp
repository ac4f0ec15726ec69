/*
 * Instantiates the codecs of the output records that tool families share.
 */
#include "mcp/tool_outputs.hpp"

#include "vandrel/json_codec.hpp"

namespace mcp {

VANDREL_RECORD_CODEC(ResponseStatusOutput)
VANDREL_RECORD_CODEC(ApiResponseOutput)

}  // namespace mcp
