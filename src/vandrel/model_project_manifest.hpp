#pragma once

#include "vandrel/model_manifest_component.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// The manifest of a project as kept for a build. These records only carry what the platform
// sent: they never fill in the platform's defaults.
#define VANDREL_PROJECT_MANIFEST_FIELDS(REQ, OPT)        \
  OPT(Version, "version", std::string)                   \
  REQ(Components, "components", List<ManifestComponent>)
VANDREL_RECORD(ProjectManifest, VANDREL_PROJECT_MANIFEST_FIELDS)

}  // namespace vandrel
