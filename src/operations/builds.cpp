/*
 * Reads a project's builds and what belongs to them through the pipeline API. The options fill the
 * request's path, and Call runs the request with a text that names the failure. The functions
 * share no state and need no order of calls. Those that take BuildOptions read just the fields
 * their path needs, so a Component left in the options does not narrow a read of the whole build.
 * The lookup of a single vulnerability has no request of its own: it fetches the component's
 * report and searches it.
 */
#include "operations/builds.hpp"

#include "operations/plain.hpp"

namespace operations {

Result<vandrel::List<vandrel::Build>> ListBuilds(const Ctx& ctx, const Client& client, ListBuildsOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectBuildsGet(ctx, o.Project), "failed to list builds");
}
Result<vandrel::Build> GetBuild(const Ctx& ctx, const Client& client, BuildOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectBuildsBuildGet(ctx, o.Project, o.Build), "failed to get build");
}
Result<vandrel::ProjectManifest> GetBuildManifest(const Ctx& ctx, const Client& client, BuildOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectBuildsBuildManifestGet(ctx, o.Project, o.Build),
              "failed to get build manifest");
}
Result<vandrel::List<vandrel::ManifestComponent>> ListBuildComponents(const Ctx& ctx, const Client& client,
                                                                      BuildOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectBuildsBuildComponentsGet(ctx, o.Project, o.Build),
              "failed to list build components");
}
Result<vandrel::ManifestComponent> GetBuildComponent(const Ctx& ctx, const Client& client, BuildOptions o) {
  return Call(
      client.PipelineAPI.PipelineProjectsProjectBuildsBuildComponentsComponentGet(ctx, o.Project, o.Build, o.Component),
      "failed to get build component");
}
Result<vandrel::List<vandrel::GitCommitLog>> ListBuildCommits(const Ctx& ctx, const Client& client, BuildOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectBuildsBuildCommitsGet(ctx, o.Project, o.Build),
              "failed to list build commits");
}
Result<vandrel::VulnerabilitySummary> GetBuildVulnerabilitySummary(const Ctx& ctx, const Client& client,
                                                                   BuildOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectBuildsBuildVulnerabilitiesGet(ctx, o.Project, o.Build),
              "failed to get build vulnerabilities");
}
Result<vandrel::VulnerabilityReport> GetBuildComponentVulnerabilities(const Ctx& ctx, const Client& client,
                                                                      BuildOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGet(
                  ctx, o.Project, o.Build, o.Component),
              "failed to get component vulnerabilities");
}

Result<vandrel::Vulnerability> GetBuildComponentVulnerability(const Ctx& ctx, const Client& client, BuildOptions o) {
  auto [report, err] = GetBuildComponentVulnerabilities(ctx, client, o);
  // A failed read passes its error on unchanged, since GetBuildComponentVulnerabilities has
  // already given it a context. An absent report without an error leaves here as an empty result.
  if (err || !report) return {std::nullopt, err};
  for (const vandrel::Vulnerability& entry : report->GetVulnerabilities()) {
    // The comparison is exact, so an id that differs in letter case does not match. The first
    // match ends the search, even if the id occurs again.
    if (entry.GetVulnerabilityId() == o.Vulnerability) return {entry, vandrel::Error()};
  }
  // Neither a value nor an error: a caller has to test the value before using it, because checking
  // the error alone does not reveal a missing entry.
  return {};
}

}  // namespace operations
