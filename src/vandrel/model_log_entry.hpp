#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One log line.
#define VANDREL_LOG_ENTRY_FIELDS(REQ, OPT) \
  OPT(Timestamp, "timestamp", Timestamp)   \
  OPT(Log, "log", std::string)             \
  OPT(Component, "component", std::string) \
  OPT(Build, "build", std::string)
VANDREL_RECORD(LogEntry, VANDREL_LOG_ENTRY_FIELDS)

}  // namespace vandrel
