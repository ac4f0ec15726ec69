#include "vandrel/model_gcp_identity_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(GcpIdentityConfiguration)

}  // namespace vandrel
