#include "vandrel/model_aws_identity_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(AwsIdentityConfiguration)

}  // namespace vandrel
