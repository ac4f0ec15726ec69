#include "vandrel/model_build_push.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(BuildPush)

BuildPush NewBuildPush() {
  BuildPush push;
  push.SetForceBuild(false);
  return push;
}

}  // namespace vandrel
