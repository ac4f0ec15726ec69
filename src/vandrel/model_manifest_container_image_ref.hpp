#pragma once

#include "vandrel/model_manifest_build_argument.hpp"
#include "vandrel/model_platform.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// Where a component's image comes from: an existing image or a build from the repository.
#define VANDREL_MANIFEST_CONTAINER_IMAGE_REF_FIELDS(REQ, OPT) \
  OPT(Image, "image", std::string)                            \
  OPT(File, "file", std::string)                              \
  OPT(BuildContext, "build-context", std::string)             \
  OPT(BuildArgs, "build-args", List<ManifestBuildArgument>)   \
  OPT(Platform, "platform", List<Platform>)
VANDREL_RECORD(ManifestContainerImageRef, VANDREL_MANIFEST_CONTAINER_IMAGE_REF_FIELDS)

}  // namespace vandrel
