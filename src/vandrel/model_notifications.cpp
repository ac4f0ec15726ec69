#include "vandrel/model_notifications.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(Notifications)

}  // namespace vandrel
