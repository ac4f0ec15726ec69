/*
 * Looks up the named resources on the platform and turns the first failure into an error. The
 * setters only store names; Validate then runs the checks from the project down, each making its
 * own request. A check either fetches one resource, where a 404 means missing, or fetches a
 * listing and searches it for the name. Both ways pass their result through logged and then
 * lookupFailure, so debug lines and error texts are formed alike.
 */
#include "utils/validation/validator.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "utils/check.hpp"
#include "utils/response.hpp"
#include "vandrel/response_outcome.hpp"

namespace validation {

namespace {

// The Missing type is what lets a caller tell an absent resource from a lookup that failed.
vandrel::Error fail(const std::string& text) { return vandrel::MakeError<Missing>(text); }

// A failed lookup: a 404 answer is the resource missing (`missing`), anything else the lookup's
// own failure, in the words the command line gives it: the platform's first message, the status
// line of an answer without one, or the call's error after `what`. Nothing for a lookup that
// succeeded.
template <class Result>
vandrel::Error lookupFailure(const Result& result, const std::string& what, const std::string& missing) {
  if (!result.err) return {};
  // Tested before the answer is read for messages, so a 404 gives the Missing error even when the
  // platform sent a text of its own.
  if (result.response && result.response->statusCode == 404) return fail(missing);
  vandrel::ResponseOutcome outcome = vandrel::ReadResponse(result.response, result.err);
  if (!outcome.messages.empty()) {
    return vandrel::Wrap(what + ": " + outcome.messages.front().GetMessage(), result.err);
  }
  // An error that came with a status below 300 goes on to the last return, as such a status would
  // not explain the failure.
  if (result.response && result.response->statusCode >= 300) {
    return vandrel::Wrap(what + ": " + result.response->status, result.err);
  }
  return vandrel::WrapPrefix(what, result.err);
}

// The call's result, with the request line of its answer logged.
template <class Result>
Result logged(Result result) {
  // A call can fail without any answer, and then there is no request line to log.
  if (result.response) utils::PrintResponseDebug(*result.response);
  return result;
}

// An unset list counts as one without the name, so a successful answer that carries no list still
// makes the resource missing.
template <class List>
bool lists(const std::optional<List>& list, const std::string& name) {
  return list && std::any_of(list->begin(), list->end(), [&](const auto& item) { return item.GetName() == name; });
}

}  // namespace

// Each setter returns the validator itself so that calls can be chained; a repeated call replaces
// the earlier name.
Validator& Validator::Project(std::string project) {
  project_ = std::move(project);
  return *this;
}
Validator& Validator::Build(std::string build) {
  build_ = std::move(build);
  return *this;
}
Validator& Validator::Stage(std::string stage) {
  stage_ = std::move(stage);
  return *this;
}
Validator& Validator::Config(std::string config) {
  config_ = std::move(config);
  return *this;
}
Validator& Validator::Component(std::string component) {
  component_ = std::move(component);
  return *this;
}
// Changes only how the project and the stage are looked up; the build, configuration and component
// checks send the same requests either way.
Validator& Validator::Archived() {
  archived_ = true;
  return *this;
}

// Parents come before their children, so a wrong project name is reported as such and not as a
// missing stage. With project "shop", stage "prod" and config "db", three requests are made if all
// succeed; without the stage only the project is checked and "db" is ignored.
vandrel::Error Validator::Validate() const {
  if (project_.empty()) return {};
  if (vandrel::Error e = checkProject()) return e;
  if (!build_.empty()) {
    if (vandrel::Error e = checkBuild()) return e;
  }
  if (stage_.empty()) return {};
  if (vandrel::Error e = checkStage()) return e;
  if (!config_.empty()) {
    if (vandrel::Error e = checkConfig()) return e;
  }
  if (!component_.empty()) {
    if (vandrel::Error e = checkComponent()) return e;
  }
  return {};
}

vandrel::Error Validator::checkProject() const {
  vandrel::Context ctx;
  if (!archived_) {
    return lookupFailure(logged(pipeline().PipelineProjectsProjectGet(ctx, project_).Execute()),
                         "Failed to get project", "Project '" + vandrel::Echoed(project_) + "' does not exist");
  }
  // The archived case needs the listing: the name must be among the projects returned for the
  // archived filter, so a project that is absent from it fails even if it exists unarchived.
  auto listed = logged(pipeline().PipelineProjectsGet(ctx).Archived(true).Execute());
  std::string missing = "Project '" + vandrel::Echoed(project_) + "' is not archived or does not exist";
  if (vandrel::Error err = lookupFailure(listed, "Failed to get archived projects", missing)) return err;
  // The lookup itself succeeded here, so absence from the list is reported with the same text as a
  // 404.
  if (!lists(listed.value, project_)) return fail(missing);
  return {};
}

vandrel::Error Validator::checkBuild() const {
  return lookupFailure(logged(pipeline().PipelineProjectsProjectBuildsBuildGet(vandrel::Context(), project_, build_).Execute()),
                       "Failed to get build",
                       "Build '" + vandrel::Echoed(build_) + " (" + vandrel::Echoed(project_) + ")' does not exist");
}

vandrel::Error Validator::checkStage() const {
  vandrel::Context ctx;
  if (!archived_) {
    return lookupFailure(logged(pipeline().PipelineProjectsProjectStagesStageGet(ctx, project_, stage_).Execute()),
                         "Failed to get stage",
                         "Stage '" + vandrel::Echoed(stage_) + "' in project '" + vandrel::Echoed(project_) +
                             "' does not exist");
  }
  // The listing is limited to this project, so an archived stage of the same name elsewhere does
  // not count.
  auto listed = logged(pipeline().PipelineProjectsProjectStagesGet(ctx, project_).Archived(true).Execute());
  std::string missing = "Stage '" + vandrel::Echoed(stage_) + "' is not archived or does not exist";
  if (vandrel::Error err = lookupFailure(listed, "Failed to get archived stages", missing)) return err;
  if (!lists(listed.value, stage_)) return fail(missing);
  return {};
}

// Searches the stage's listing for the name. A 404 for the listing itself is also reported as the
// configuration missing, although Validate has found the stage just before.
vandrel::Error Validator::checkConfig() const {
  auto listed =
      logged(pipeline().PipelineProjectsProjectStagesStageConfigsGet(vandrel::Context(), project_, stage_).Execute());
  std::string missing = "Config '" + vandrel::Echoed(config_) + " (" + vandrel::Echoed(project_) + "/" +
                        vandrel::Echoed(stage_) + ")' does not exist";
  if (vandrel::Error err = lookupFailure(listed, "Failed to get configs", missing)) return err;
  if (!lists(listed.value, config_)) return fail(missing);
  return {};
}

// Works as checkConfig does, on the stage's components, and does not depend on whether a
// configuration was named.
vandrel::Error Validator::checkComponent() const {
  auto listed =
      logged(pipeline().PipelineProjectsProjectStagesStageComponentsGet(vandrel::Context(), project_, stage_).Execute());
  std::string missing = "Component '" + vandrel::Echoed(component_) + " (" + vandrel::Echoed(project_) + "/" +
                        vandrel::Echoed(stage_) + ")' does not exist";
  if (vandrel::Error err = lookupFailure(listed, "Failed to get components", missing)) return err;
  if (!lists(listed.value, component_)) return fail(missing);
  return {};
}

Validator NewValidator(const vandrel::APIClient& client) { return Validator(client); }

}  // namespace validation
