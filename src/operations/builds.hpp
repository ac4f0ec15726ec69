#pragma once
// A project's builds: the builds, their manifests, components, commits and vulnerability reports.

#include <string>

#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct ListBuildsOptions {
  std::string Project;
};

struct BuildOptions {
  std::string Project;
  std::string Build;
  std::string Component;
  std::string Vulnerability;  // a vulnerability_id
};

Result<vandrel::List<vandrel::Build>> ListBuilds(const Ctx& ctx, const Client& client, ListBuildsOptions o);
Result<vandrel::Build> GetBuild(const Ctx& ctx, const Client& client, BuildOptions o);
Result<vandrel::ProjectManifest> GetBuildManifest(const Ctx& ctx, const Client& client, BuildOptions o);
Result<vandrel::List<vandrel::ManifestComponent>> ListBuildComponents(const Ctx& ctx, const Client& client,
                                                                      BuildOptions o);
Result<vandrel::ManifestComponent> GetBuildComponent(const Ctx& ctx, const Client& client, BuildOptions o);
Result<vandrel::List<vandrel::GitCommitLog>> ListBuildCommits(const Ctx& ctx, const Client& client, BuildOptions o);
Result<vandrel::VulnerabilitySummary> GetBuildVulnerabilitySummary(const Ctx& ctx, const Client& client,
                                                                   BuildOptions o);
Result<vandrel::VulnerabilityReport> GetBuildComponentVulnerabilities(const Ctx& ctx, const Client& client,
                                                                      BuildOptions o);

// The first entry of the component's report whose vulnerability_id is exactly `Vulnerability`;
// none, without an error, when the report has no such entry.
Result<vandrel::Vulnerability> GetBuildComponentVulnerability(const Ctx& ctx, const Client& client, BuildOptions o);

}  // namespace operations
