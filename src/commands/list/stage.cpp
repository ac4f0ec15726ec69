// "vandrel list stage": a project's stages by name, with type and status.

#include "api/session.hpp"
#include "cli/command.hpp"
#include "commands/colors.hpp"
#include "commands/list/context_cmd.hpp"
#include "commands/list/module.hpp"
#include "commands/resource.hpp"
#include "message/table.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"
#include "utils/time.hpp"
#include "vandrel/api_pipeline.hpp"

namespace list {

namespace {

std::string stageStatus(const std::string& status) {
  if (status == "running") return commands::Green(status);
  if (status == "suspended") return commands::Yellow(status);
  if (status == "pending" || status == "archived") return commands::Gray(status);
  return commands::Red(status);
}

std::vector<std::string> stageRow(const vandrel::Stage& s) {
  std::string name = s.GetName();
  if (!s.GetDisplayName().empty()) name += " (" + s.GetDisplayName() + ")";
  std::string status = stageStatus(s.GetStatus());
  if (!s.GetOutpostUri().empty()) status += " (on Outpost)";
  std::vector<std::string> row{name, s.GetType(), status};
  if (archived) row.push_back(utils::FormatTimeStamp(s.GetDeletionDue()));
  return row;
}

vandrel::Error runListStage(cli::Command& command, const cli::Args&) {
  utils::CheckMissingProject(project, commands::HelpOf(command));
  commands::CheckPathNames({{"--project", project}});
  auto [answer, response, err] = api::API()->PipelineAPI.PipelineProjectsProjectStagesGet(vandrel::Context(), project)
                                     .Archived(archived)
                                     .Execute();
  utils::PrintResponse(response, err, "Failed to get stages");
  vandrel::List<vandrel::Stage> stages = std::move(answer).value_or(vandrel::List<vandrel::Stage>{});
  if (stages.empty()) {
    message::Warning("No stages found for project '" + project + "'");
    return {};
  }
  if (utils::NewRawPrinter().WithContent(stages).WithType(commands::OutputType()).Print()) return {};
  commands::SortByName(stages, [](const vandrel::Stage& s) -> const std::string& { return s.GetName(); });
  std::vector<std::vector<std::string>> rows;
  for (const vandrel::Stage& s : stages) rows.push_back(stageRow(s));
  std::vector<std::string> header{"stage", "type", "status"};
  if (archived) header.push_back("deletion due");
  message::NewTableBuilder().WithHeader(std::move(header)).WithContent(std::move(rows)).Print();
  return {};
}

cli::Command stageCmd{{
    .use = "stage",
    .short_help = "List stages",
    .long_help = "Lists all available stages.",
    .example = "  vandrel list stage -p my-project",
    .aliases = {"stages"},
    .pre_run = middleware::Chain,
    .run = runListStage,
}};

}  // namespace

void initStage() {
  commands::AddProjectFlag(stageCmd, project, "name of project");
  stageCmd.Flags().Bool(&archived, "archived", "", false, "show archived stages");
  Context.AddCommand(stageCmd);
}

}  // namespace list
