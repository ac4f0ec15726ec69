#pragma once

#include "vandrel/model_notification.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One page of a project's notifications; total counts them over all pages.
#define VANDREL_NOTIFICATIONS_FIELDS(REQ, OPT) \
  OPT(Total, "total", std::int32_t)            \
  OPT(Entries, "entries", List<Notification>)
VANDREL_RECORD(Notifications, VANDREL_NOTIFICATIONS_FIELDS)

}  // namespace vandrel
