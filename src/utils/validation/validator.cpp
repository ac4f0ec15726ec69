#include "utils/validation/validator.hpp"

#include <algorithm>

#include "api/session.hpp"
#include "utils/check.hpp"
#include "utils/response.hpp"

namespace validation {

namespace {

const vandrel::PipelineAPIService& pipeline() { return api::API()->PipelineAPI; }

vandrel::Error fail(const std::string& text) { return vandrel::MakeError<utils::Err>(text); }

// The call's result, with the request line of its answer logged.
template <class Result>
Result logged(Result result) {
  if (result.response) utils::PrintResponseDebug(*result.response);
  return result;
}

template <class List>
bool lists(const std::optional<List>& list, const std::string& name) {
  return list && std::any_of(list->begin(), list->end(), [&](const auto& item) { return item.GetName() == name; });
}

}  // namespace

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
Validator& Validator::Archived() {
  archived_ = true;
  return *this;
}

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
    if (logged(pipeline().PipelineProjectsProjectGet(ctx, project_).Execute()).err) {
      return fail("Project '" + project_ + "' does not exist");
    }
    return {};
  }
  auto listed = logged(pipeline().PipelineProjectsGet(ctx).Archived(true).Execute());
  if (listed.err) return fail("Failed to get archived projects");
  if (!lists(listed.value, project_)) return fail("Project '" + project_ + "' is not archived or does not exist");
  return {};
}

vandrel::Error Validator::checkBuild() const {
  if (logged(pipeline().PipelineProjectsProjectBuildsBuildGet(vandrel::Context(), project_, build_).Execute()).err) {
    return fail("Build '" + build_ + " (" + project_ + ")' does not exist");
  }
  return {};
}

vandrel::Error Validator::checkStage() const {
  vandrel::Context ctx;
  if (!archived_) {
    if (logged(pipeline().PipelineProjectsProjectStagesStageGet(ctx, project_, stage_).Execute()).err) {
      return fail("Stage '" + stage_ + "' in project '" + project_ + "' does not exist");
    }
    return {};
  }
  auto listed = logged(pipeline().PipelineProjectsProjectStagesGet(ctx, project_).Archived(true).Execute());
  if (listed.err) return fail("Failed to get archived stages");
  if (!lists(listed.value, stage_)) return fail("Stage '" + stage_ + "' is not archived or does not exist");
  return {};
}

vandrel::Error Validator::checkConfig() const {
  auto listed =
      logged(pipeline().PipelineProjectsProjectStagesStageConfigsGet(vandrel::Context(), project_, stage_).Execute());
  if (listed.err || !lists(listed.value, config_)) {
    return fail("Config '" + config_ + " (" + project_ + "/" + stage_ + ")' does not exist");
  }
  return {};
}

vandrel::Error Validator::checkComponent() const {
  auto listed =
      logged(pipeline().PipelineProjectsProjectStagesStageComponentsGet(vandrel::Context(), project_, stage_).Execute());
  if (listed.err || !lists(listed.value, component_)) {
    return fail("Component '" + component_ + " (" + project_ + "/" + stage_ + ")' does not exist");
  }
  return {};
}

Validator NewValidator() { return Validator(); }

}  // namespace validation
