#pragma once

#include "vandrel/model_log_entry.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One page of the log lines that match a query; total counts them over all pages.
#define VANDREL_LOG_RESULT_FIELDS(REQ, OPT) \
  OPT(Total, "total", std::int32_t)         \
  OPT(Entries, "entries", List<LogEntry>)   \
  OPT(Logs, "logs", List<LogEntry>)
VANDREL_RECORD(LogResult, VANDREL_LOG_RESULT_FIELDS)

}  // namespace vandrel
