/*
 * Defines PortForwardResponse's codec functions; ws_uri and port are both required.
 */
#include "vandrel/model_port_forward_response.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(PortForwardResponse)

}  // namespace vandrel
