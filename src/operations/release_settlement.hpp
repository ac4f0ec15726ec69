#pragma once
// When a deployed component counts as settled on a release: only instances of the release's build
// run, all of them running, and all its ingresses are ready. An instance tells its build by a
// label that the platform derives from the component's image, or from the build's name when the
// component builds its own image.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "vandrel/records.hpp"

namespace operations {

// Component name -> the build label its instances carry when they run the release's build.
using BuildMatchers = std::map<std::string, std::string>;

// "registry:5000/team/api:1.4.2" -> "api_1.4.2", "nginx" -> "nginx", "team/web@sha256:..." ->
// "web"; a reference the platform's image pattern does not take (empty, upper case) -> `buildName`.
std::string imageBuildLabel(std::string_view image, const std::string& buildName);

// The label of every component of the manifest (none without a manifest); a later component of
// the same name wins.
BuildMatchers releaseBuildMatchers(const std::optional<vandrel::ProjectManifest>& manifest,
                                   const std::string& buildName);

struct Settlement {
  bool settled = false;
  bool failed = false;
};

// Instances without a build label, or of a component without a label, count as the release's.
Settlement instancesSettled(const std::optional<vandrel::DeployedComponentStatus>& status,
                            const std::optional<std::string>& label);

// Not on its way between two statuses (an empty status counts as settled).
bool isComponentTerminal(std::string_view status);
// A component that runs on a schedule, so it has no instances to inspect between runs.
bool isScheduledComponent(const vandrel::DeployedComponent& component);

}  // namespace operations
