#include "vandrel/model_configuration_data.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ConfigurationData)

}  // namespace vandrel
