// The codecs of the operations' own result records, in one unit: each instantiates the same heavy
// JSON templates.
#include "operations/deploy.hpp"
#include "operations/orient.hpp"
#include "operations/wait_build.hpp"
#include "operations/wait_component.hpp"
#include "operations/wait_release.hpp"
#include "vandrel/json_codec.hpp"

namespace operations {

VANDREL_RECORD_CODEC(WaitForBuildResult)
VANDREL_RECORD_CODEC(WaitForComponentResult)
VANDREL_RECORD_CODEC(ReleaseComponentState)
VANDREL_RECORD_CODEC(WaitForReleaseResult)
VANDREL_RECORD_CODEC(BuildNotification)
VANDREL_RECORD_CODEC(PushBuildResult)
VANDREL_RECORD_CODEC(StageSnapshot)
VANDREL_RECORD_CODEC(OrientProjectResult)

}  // namespace operations
