/*
 * Reads a stage's releases and pushes new ones, one REST request per operation. Each function
 * hands its request to Call with the text that describes a failure; only the push checks its
 * options first and builds a body.
 */
#include "operations/releases.hpp"

#include "operations/plain.hpp"

namespace operations {

// o.Release plays no part here or in GetCurrentRelease; only GetRelease puts it in the path.
Result<vandrel::List<vandrel::Release>> ListReleases(const Ctx& ctx, const Client& client, ReleaseOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageReleasesGet(ctx, o.Project, o.Stage),
              "failed to list releases");
}
Result<vandrel::Release> GetRelease(const Ctx& ctx, const Client& client, ReleaseOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageReleasesReleaseGet(ctx, o.Project, o.Stage, o.Release),
              "failed to get release");
}
Result<vandrel::Release> GetCurrentRelease(const Ctx& ctx, const Client& client, ReleaseOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageCurrentReleaseGet(ctx, o.Project, o.Stage),
              "failed to get current release");
}

Result<vandrel::Release> PushRelease(const Ctx& ctx, const Client& client, PushReleaseOptions o) {
  // One of the two is enough: a push with only Config set passes and sends a body without a build.
  if (o.Build.empty() && o.Config.empty()) return {std::nullopt, vandrel::NewError("build or config must be provided")};
  vandrel::ReleasePush body;
  if (!o.Build.empty()) body.SetBuild(std::move(o.Build));
  if (!o.Config.empty()) body.SetConfig(std::move(o.Config));
  // The second text tells the user that a failed push may still have taken effect, so repeating it
  // could create another release.
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageReleasesPost(ctx, o.Project, o.Stage)
                  .ReleasePush(std::move(body)),
              {"failed to push release", "the release may have been created"});
}

}  // namespace operations
