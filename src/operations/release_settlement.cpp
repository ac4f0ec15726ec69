/*
 * Decides whether a component has settled on a release. releaseBuildMatchers derives a label for
 * each manifest component through imageBuildLabel, and instancesSettled takes one such label with
 * a deployed status, judges the instances it admits, then looks for leftovers of other builds and
 * for ingresses that are not ready. The functions keep no state between calls apart from a
 * constant status set.
 */
#include "operations/release_settlement.hpp"

#include "operations/patterns.hpp"
#include "operations/statuses.hpp"
#include "operations/wait_component.hpp"

namespace operations {

// The digest goes first so that the pattern sees only name and tag:
// "registry:5000/team/api:1.4.2@sha256:..." gives "api_1.4.2". Without a digest find returns npos
// and substr keeps the whole text.
std::string imageBuildLabel(std::string_view image, const std::string& buildName) {
  image = image.substr(0, image.find("@sha256:"));
  std::string name, tag;
  if (!re2::RE2::FullMatch(image, engineImageLabelPattern(), &name, &tag)) return buildName;
  return tag.empty() ? name : name + "_" + tag;
}

BuildMatchers releaseBuildMatchers(const std::optional<vandrel::ProjectManifest>& manifest,
                                   const std::string& buildName) {
  BuildMatchers matchers;
  if (!manifest) return matchers;
  for (const vandrel::ManifestComponent& component : manifest->GetComponents()) {
    // A component without a docker part gets an empty image, which makes imageBuildLabel fall back
    // to buildName.
    std::string image = component.HasDocker() ? component.GetDocker().GetImage() : "";
    matchers[component.GetName()] = imageBuildLabel(image, buildName);
  }
  return matchers;
}

Settlement instancesSettled(const std::optional<vandrel::DeployedComponentStatus>& status,
                            const std::optional<std::string>& label) {
  // With nothing running there is nothing to wait for, so this is settled before the ingresses are
  // looked at.
  if (!status || status->GetInstances().empty()) return {true, false};
  // Only the copy is trimmed; the full instance list is needed again below for its count.
  vandrel::DeployedComponentStatus ours = *status;
  vandrel::List<vandrel::DeployedInstance> kept;
  for (const vandrel::DeployedInstance& instance : status->GetInstances()) {
    if (!instance.HasBuild() || !label || instance.GetBuild() == *label) kept.push_back(instance);
  }
  std::size_t keptCount = kept.size();
  ours.SetInstances(std::move(kept));
  static const StatusSet running{"running"};
  ComponentVerdict verdict = classifyComponentStatus(ours, running);
  // The verdict on the release's own instances comes first, so their failure is reported even
  // while older ones still run.
  if (!verdict.succeeded || verdict.failed) return {verdict.succeeded, verdict.failed};
  // Instances of an earlier build still run beside the new ones.
  if (keptCount < status->GetInstances().size()) return {false, false};
  for (const vandrel::DeployedIngress& ingress : status->GetIngresses()) {
    if (!ingress.GetReady()) return {false, false};
  }
  return {true, false};
}

bool isComponentTerminal(std::string_view status) {
  return status.empty() || !transitionalComponentStatuses().Contains(status);
}

bool isScheduledComponent(const vandrel::DeployedComponent& component) { return component.HasScheduled(); }

}  // namespace operations
