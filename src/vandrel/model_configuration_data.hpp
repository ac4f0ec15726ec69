#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One data entry of a configuration. Value is Base64 text that the record neither encodes nor
// checks; in a change list an entry without value removes that key.
#define VANDREL_CONFIGURATION_DATA_FIELDS(REQ, OPT) \
  REQ(Key, "key", std::string)                      \
  OPT(Value, "value", std::string)
VANDREL_RECORD(ConfigurationData, VANDREL_CONFIGURATION_DATA_FIELDS)

}  // namespace vandrel
