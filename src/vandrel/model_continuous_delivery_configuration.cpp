#include "vandrel/model_continuous_delivery_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ContinuousDeliveryConfiguration)

}  // namespace vandrel
