#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One file placed into a component's container.
#define VANDREL_MANIFEST_FILE_ENTRY_FIELDS(REQ, OPT) \
  REQ(Path, "path", std::string)                     \
  OPT(Content, "content", std::string)               \
  OPT(ConfigRef, "config-ref", std::string)
VANDREL_RECORD(ManifestFileEntry, VANDREL_MANIFEST_FILE_ENTRY_FIELDS)

}  // namespace vandrel
