#pragma once
// The picture of a project an agent needs before it changes anything, in one call.

#include <string>

#include "operations/nullable.hpp"
#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct OrientProjectOptions {
  std::string Project;  // required
  bool IncludeArchivedStages = false;
};

// One active stage as listed, with what could be read about it; Errors says what could not, each
// entry prefixed with the read ("list_components: ", "get_current_release: ").
#define OPERATIONS_STAGE_SNAPSHOT_FIELDS(REQ, OPT)                          \
  REQ(Stage, "stage", vandrel::Stage)                                       \
  OPT(Components, "components", vandrel::List<vandrel::DeployedComponent>) \
  OPT(CurrentRelease, "current_release", vandrel::Release)                  \
  OPT(Errors, "errors", vandrel::List<std::string>)
VANDREL_RECORD(StageSnapshot, OPERATIONS_STAGE_SNAPSHOT_FIELDS)

#define OPERATIONS_ORIENT_PROJECT_RESULT_FIELDS(REQ, OPT)   \
  REQ(Project, "project", Nullable<vandrel::Project>)       \
  REQ(Stages, "stages", vandrel::List<StageSnapshot>)       \
  OPT(ArchivedStages, "archived_stages", vandrel::List<vandrel::Stage>)
VANDREL_RECORD(OrientProjectResult, OPERATIONS_ORIENT_PROJECT_RESULT_FIELDS)

// "project is required" before any request. The project and the active stages must be read; a
// stage's own reads that fail are noted in its snapshot. The reads run one after another. When
// the archived stages are asked for and cannot be read, the result so far comes with the error.
Result<OrientProjectResult> OrientProject(const Ctx& ctx, const Client& client, OrientProjectOptions o);

}  // namespace operations
