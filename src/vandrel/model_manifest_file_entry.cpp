#include "vandrel/model_manifest_file_entry.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ManifestFileEntry)

}  // namespace vandrel
