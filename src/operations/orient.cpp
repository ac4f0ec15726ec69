/*
 * Reads a project, then its active stages, then each stage's components and current release, and
 * gathers them in one result. A failure of either of the first two reads ends the call, while
 * Snapshot turns a stage's own failures into texts, so one unreadable stage does not hide the
 * others.
 */
#include "operations/orient.hpp"

#include "operations/components.hpp"
#include "operations/releases.hpp"
#include "operations/stages.hpp"

namespace operations {

namespace {

StageSnapshot Snapshot(const Ctx& ctx, const Client& client, const std::string& project, const vandrel::Stage& stage) {
  StageSnapshot snapshot;
  snapshot.SetStage(stage);
  vandrel::List<std::string> errors;
  auto [components, listErr] = ListComponents(ctx, client, {project, stage.GetName()});
  if (listErr) {
    // The release is still read after this failure, so one snapshot can carry both error texts,
    // the components' first.
    errors.push_back("list_components: " + listErr.Message());
  } else if (components && !components->empty()) {
    snapshot.SetComponents(std::move(*components));
  }
  auto [release, releaseErr] = GetCurrentRelease(ctx, client, {project, stage.GetName(), ""});
  if (releaseErr) {
    errors.push_back("get_current_release: " + releaseErr.Message());
  } else if (release) {
    snapshot.SetCurrentRelease(std::move(*release));
  }
  if (!errors.empty()) snapshot.SetErrors(std::move(errors));
  return snapshot;
}

}  // namespace

Result<OrientProjectResult> OrientProject(const Ctx& ctx, const Client& client, OrientProjectOptions o) {
  if (o.Project.empty()) return {std::nullopt, vandrel::NewError("project is required")};
  auto [project, projectErr] = GetProject(ctx, client, {o.Project});
  if (projectErr) return {std::nullopt, projectErr};
  auto [stages, stagesErr] = ListStages(ctx, client, {o.Project, false});
  if (stagesErr) return {std::nullopt, stagesErr};

  OrientProjectResult result;
  // A successful read can still lack a value; the Nullable field then holds none.
  result.SetProject(std::move(project));
  vandrel::List<StageSnapshot> snapshots;
  // An answer without a list counts as no stages, and the result gets an empty list.
  for (const vandrel::Stage& stage : stages.value_or(vandrel::List<vandrel::Stage>{})) {
    snapshots.push_back(Snapshot(ctx, client, o.Project, stage));
  }
  result.SetStages(std::move(snapshots));
  if (!o.IncludeArchivedStages) return {std::move(result), vandrel::Error()};

  auto [archived, archivedErr] = ListStages(ctx, client, {o.Project, true});
  if (archivedErr) return {std::move(result), archivedErr};
  if (archived && !archived->empty()) result.SetArchivedStages(std::move(*archived));
  return {std::move(result), vandrel::Error()};
}

}  // namespace operations
