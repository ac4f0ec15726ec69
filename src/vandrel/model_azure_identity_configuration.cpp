#include "vandrel/model_azure_identity_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(AzureIdentityConfiguration)

}  // namespace vandrel
