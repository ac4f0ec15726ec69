/*
 * Defines the JSON codec of ResponseStatus in one translation unit.
 */
#include "operations/response_status.hpp"

#include "vandrel/json_codec.hpp"

namespace operations {

VANDREL_RECORD_CODEC(ResponseStatus)

}  // namespace operations
