// "vandrel list component": the components deployed on a stage, each with its health and
// ingresses from one status request per component.

#include "api/session.hpp"
#include "cli/command.hpp"
#include "commands/list/component_format.hpp"
#include "commands/list/context_cmd.hpp"
#include "commands/list/module.hpp"
#include "commands/resource.hpp"
#include "message/printers.hpp"
#include "message/table.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"

namespace list {

namespace {

vandrel::Error runListComponent(cli::Command& command, const cli::Args&) {
  utils::CheckMissingProject(project, commands::HelpOf(command));
  commands::CheckPathNames({{"--project", project}, {"--stage", stage}});
  const auto& pipeline = api::API()->PipelineAPI;
  auto [answer, response, err] =
      pipeline.PipelineProjectsProjectStagesStageComponentsGet(vandrel::Context(), project, stage).Execute();
  // Whatever failed, for a user this means nothing is deployed there.
  if (err) {
    if (response) utils::PrintResponseDebug(*response);
    message::Warning("There is no release on stage " + stage);
    return {};
  }
  vandrel::List<vandrel::DeployedComponent> components = answer.value_or(vandrel::List<vandrel::DeployedComponent>{});
  if (utils::NewRawPrinter().WithContent(components).WithType(commands::OutputType()).Print()) return {};
  commands::SortByName(components,
                       [](const vandrel::DeployedComponent& c) -> const std::string& { return c.GetName(); });
  std::vector<Row> rows;
  for (const vandrel::DeployedComponent& component : components) {
    if (!rows.empty()) rows.push_back({"", "", ""});
    auto [status, statusResponse, statusErr] =
        pipeline
            .PipelineProjectsProjectStagesStageComponentsComponentStatusGet(vandrel::Context(), project, stage,
                                                                            component.GetName())
            .Execute();
    utils::PrintResponse(statusResponse, statusErr, "Failed to get component status");
    std::vector<std::string> health, ingress;
    if (status) {
      health = formatHealth(*status);
      ingress = formatIngress(*status);
    } else {
      // The component still shows, with what the list told.
      message::Error("Failed to get component status");
      message::Debug("Status is nil");
    }
    appendComponentBlock(rows, component.GetName(), formatStatus(component), health, ingress);
  }
  message::NewTableBuilder().WithHeader({"component", "health", "ingress"}).WithContent(std::move(rows)).Print();
  return {};
}

cli::Command componentCmd{{
    .use = "component",
    .short_help = "List components",
    .long_help = "Lists all components currently active on a stage.",
    .example = "  vandrel list component -p my-project -s my-stage",
    .aliases = {"components"},
    .pre_run = middleware::Chain,
    .run = runListComponent,
}};

}  // namespace

void initComponent() {
  commands::AddProjectFlag(componentCmd, project, "name of project");
  commands::AddStageFlag(componentCmd, stage, project);
  Context.AddCommand(componentCmd);
}

}  // namespace list
