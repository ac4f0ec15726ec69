#include "vandrel/model_manifest_storage_entry.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestStorageEntry)

}  // namespace vandrel
