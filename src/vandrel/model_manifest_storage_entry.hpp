#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One persistent storage of a component.
#define VANDREL_MANIFEST_STORAGE_ENTRY_FIELDS(REQ, OPT) \
  REQ(Name, "name", std::string)                        \
  REQ(Path, "path", std::string)                        \
  REQ(Size, "size", std::string)                        \
  OPT(Type, "type", std::string)
VANDREL_RECORD(ManifestStorageEntry, VANDREL_MANIFEST_STORAGE_ENTRY_FIELDS)

}  // namespace vandrel
