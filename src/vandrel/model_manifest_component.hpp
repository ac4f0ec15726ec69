#pragma once

#include "vandrel/model_manifest_container_image_ref.hpp"
#include "vandrel/model_manifest_environment_entry.hpp"
#include "vandrel/model_manifest_file_entry.hpp"
#include "vandrel/model_manifest_ingress_configuration.hpp"
#include "vandrel/model_manifest_resources.hpp"
#include "vandrel/model_manifest_scaling.hpp"
#include "vandrel/model_manifest_storage_entry.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One component (one container) of a project's manifest.
#define VANDREL_MANIFEST_COMPONENT_FIELDS(REQ, OPT)               \
  REQ(Name, "name", std::string)                                  \
  OPT(Docker, "docker", ManifestContainerImageRef)                \
  OPT(Command, "command", List<std::string>)                      \
  OPT(Args, "args", List<std::string>)                            \
  OPT(Identity, "identity", std::string)                          \
  OPT(User, "user", std::string)                                  \
  OPT(Env, "env", List<ManifestEnvironmentEntry>)                 \
  OPT(Files, "files", List<ManifestFileEntry>)                    \
  OPT(Resources, "resources", ManifestResources)                  \
  OPT(Scaling, "scaling", ManifestScaling)                        \
  OPT(Storage, "storage", List<ManifestStorageEntry>)             \
  OPT(Scheduled, "scheduled", std::string)                        \
  OPT(ScheduledTimezone, "scheduled-timezone", std::string)       \
  OPT(MaxRetries, "max-retries", std::int32_t)                    \
  OPT(Ports, "ports", List<std::int32_t>)                         \
  OPT(Ingresses, "ingresses", List<ManifestIngressConfiguration>)
VANDREL_RECORD(ManifestComponent, VANDREL_MANIFEST_COMPONENT_FIELDS)

}  // namespace vandrel
