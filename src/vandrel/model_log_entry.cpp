#include "vandrel/model_log_entry.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(LogEntry)

}  // namespace vandrel
