/*
 * Lists the components deployed on a stage, each as a block of several table rows. One request
 * fetches the components, then the view's row callback sends a further status request for each
 * component it is given, so five components mean six requests. The formatting functions turn the
 * answers into cells, and appendComponentBlock lays them side by side.
 */
#include "commands/list/component.hpp"

#include "commands/handler.hpp"
#include "commands/list/component_format.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

// The component's block, from its own status request. A failed request ends the list; a status
// that is absent all the same is an error line, and the component still shows with what the list
// told.
vandrel::Error componentRows(Env& env, const ComponentOptions& options, const vandrel::DeployedComponent& component,
                             std::vector<Row>& rows) {
  // The component's name from the list is the key of this request, next to the project and stage
  // that the list itself was fetched with.
  auto [status, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageComponentsComponentStatusGet(env.ctx, options.project,
                                                                        options.stage, component.GetName())
        .Execute();
  });
  // The error is tested before `status` is read, so the branch for an absent status below is
  // reached only when the request did not count as failed.
  if (vandrel::Error failed = utils::PrintResponse(response, err, "Failed to get component status")) return failed;
  Lines health, ingress;
  if (status) {
    health = formatHealth(*status);
    ingress = formatIngress(*status);
  } else {
    message::Error("Failed to get component status");
    message::Debug("Status is nil");
  }
  // With no status both line lists are empty, and the block still gets two rows: the name, then
  // the coloured status.
  appendComponentBlock(rows, component.GetName(), formatStatus(component), health, ingress);
  return {};
}

ComponentOptions componentOptions;

cli::Command componentCmd{{
    .use = "component",
    .short_help = "List components",
    .long_help = "Lists all components currently active on a stage.",
    .example = "  vandrel list component -p my-project -s my-stage",
    .aliases = {"components"},
    .pre_run = middleware::Chain,
    .run = Handle(componentOptions, runListComponent),
}};

}  // namespace

vandrel::Error runListComponent(Env& env, const ComponentOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  // The columns carry headers but no cell functions, because `rows` builds the cells and may add
  // several rows per component. That callback captures `env` and `options` by reference, so the
  // view must not outlive this call. The sort key spells out its return type because a plain
  // lambda would deduce a string by value.
  ListView<vandrel::DeployedComponent> view{
      .columns = {{"component", {}}, {"health", {}}, {"ingress", {}}},
      .sortKey = [](const vandrel::DeployedComponent& c) -> const std::string& { return c.GetName(); },
      // Whatever failed, for a user this means nothing is deployed there.
      .warningOnFailure = "There is no release on stage " + options.stage,
      .rows = [&](const vandrel::DeployedComponent& c, std::vector<Row>& rows) {
        return componentRows(env, options, c, rows);
      },
      .blankRowBetween = true,
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageComponentsGet(env.ctx, options.project, options.stage)
        .Execute();
  }));
}

void AddComponent(cli::Command& group) {
  AddProjectFlag(componentCmd, componentOptions.project, "name of project");
  // The stage flag also receives the project field, which has to be the one that the project flag
  // fills.
  AddStageFlag(componentCmd, componentOptions.stage, componentOptions.project);
  group.AddCommand(componentCmd);
}

}  // namespace commands::list
