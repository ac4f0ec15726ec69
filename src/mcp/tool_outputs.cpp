#include "mcp/tool_outputs.hpp"

#include "vandrel/json_codec.hpp"

namespace mcp {

VANDREL_RECORD_CODEC(ResponseStatusOutput)

}  // namespace mcp
