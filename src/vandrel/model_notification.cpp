#include "vandrel/model_notification.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(Notification)

}  // namespace vandrel
