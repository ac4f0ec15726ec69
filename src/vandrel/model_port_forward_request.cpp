/*
 * Defines PortForwardRequest's codec functions by forwarding to json_codec.hpp's shared templates.
 */
#include "vandrel/model_port_forward_request.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(PortForwardRequest)

}  // namespace vandrel
