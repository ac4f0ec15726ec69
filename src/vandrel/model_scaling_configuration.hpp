#pragma once

#include "vandrel/model_manifest_resources.hpp"
#include "vandrel/model_manifest_scaling.hpp"
#include "vandrel/model_manifest_storage_entry.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// The scaling, resources and storage of one component under a configuration.
#define VANDREL_SCALING_CONFIGURATION_FIELDS(REQ, OPT) \
  REQ(Component, "component", std::string)             \
  OPT(Scaling, "scaling", ManifestScaling)             \
  OPT(Resources, "resources", ManifestResources)       \
  OPT(Storage, "storage", List<ManifestStorageEntry>)
VANDREL_RECORD(ScalingConfiguration, VANDREL_SCALING_CONFIGURATION_FIELDS)

}  // namespace vandrel
