/*
 * Asks the platform for the names that completion offers. Each function gives Lookup a request and
 * a way to turn the answer into words, and Lookup adds the deadline and turns a failed call into
 * an empty list. Most answers need only the Names template; Members makes a further user read for
 * each member.
 */
#include "completion/platform_kinds.hpp"

#include "api/session.hpp"
#include "completion/lookup.hpp"
#include "user/resolve.hpp"

namespace completion {

namespace {

// Called inside the request lambdas, so the API client is not touched until a completion really
// asks the platform.
const vandrel::PipelineAPIService& pipeline() { return api::API()->PipelineAPI; }

}  // namespace

std::vector<std::string> Projects(bool archived) {
  // The context must be handed to the request, because it carries the completion deadline.
  return Lookup([&](const vandrel::Context& ctx) { return pipeline().PipelineProjectsGet(ctx).All(true).Archived(archived).Execute(); },
                Names<vandrel::List<vandrel::Project>>);
}

std::vector<std::string> Stages(const std::string& project, bool archived) {
  // Capturing by reference is fine here because Lookup runs the request before it returns. A
  // lambda kept for later would need copies of the names.
  return Lookup([&](const vandrel::Context& ctx) {
    return pipeline().PipelineProjectsProjectStagesGet(ctx, project).Archived(archived).Execute();
  }, Names<vandrel::List<vandrel::Stage>>);
}

std::vector<std::string> Configs(const std::string& project, const std::string& stage) {
  return Lookup([&](const vandrel::Context& ctx) {
    return pipeline().PipelineProjectsProjectStagesStageConfigsGet(ctx, project, stage).Execute();
  }, Names<vandrel::List<vandrel::StageConfiguration>>);
}

std::vector<std::string> StageComponents(const std::string& project, const std::string& stage) {
  // Names accepts any list whose elements have GetName, so the deployed components here and the
  // manifest components of BuildComponents need no mapping of their own.
  return Lookup([&](const vandrel::Context& ctx) {
    return pipeline().PipelineProjectsProjectStagesStageComponentsGet(ctx, project, stage).Execute();
  }, Names<vandrel::List<vandrel::DeployedComponent>>);
}

std::vector<std::string> BuildComponents(const std::string& project, const std::string& build) {
  return Lookup([&](const vandrel::Context& ctx) {
    return pipeline().PipelineProjectsProjectBuildsBuildComponentsGet(ctx, project, build).Execute();
  }, Names<vandrel::List<vandrel::ManifestComponent>>);
}

std::vector<std::string> Builds(const std::string& project) {
  return Lookup([&](const vandrel::Context& ctx) { return pipeline().PipelineProjectsProjectBuildsGet(ctx, project).Execute(); },
                Names<vandrel::List<vandrel::Build>>);
}

std::vector<std::string> Backups(const std::string& project, const std::string& stage) {
  return Lookup([&](const vandrel::Context& ctx) {
    return pipeline().PipelineProjectsProjectStagesStageBackupsGet(ctx, project, stage).Execute();
  }, Names<vandrel::List<vandrel::Backup>>);
}

// Lookup cancels the deadline before mapping: the user reads go through the cache without one.
std::vector<std::string> Members(const std::string& project) {
  return Lookup(
      [&](const vandrel::Context& ctx) { return pipeline().PipelineProjectsProjectMembersGet(ctx, project).Execute(); },
      [](const std::optional<vandrel::List<vandrel::ProjectMember>>& members) {
        std::vector<std::string> out;
        // A successful answer can still lack a list, and dereferencing the empty optional would be
        // undefined.
        if (!members) return out;
        for (const vandrel::ProjectMember& member : *members) {
          // Reads one user per member, one after the other, so the time this takes can grow with
          // the size of the project.
          auto [found, err] = user::ResolveUser(*api::API(), member.GetUser());
          // A failed read drops that member alone: three members with one failure give two
          // candidates.
          if (!err) out.push_back(found.GetUid() + "\t" + found.GetName());
        }
        return out;
      });
}

}  // namespace completion
