#include "commands/stream_target.hpp"

#include "utils/config_active.hpp"

namespace commands {

std::string project;
std::string stage;
std::string component;

void AddTargetFlags(cli::Command& command) {
  const std::string fallback = utils::GetActiveDefaultProject();
  command.Flags().String(&project, "project", "p", fallback, "name of the project");
  if (fallback.empty()) (void)command.MarkFlagRequired("project");
  command.Flags().String(&stage, "stage", "s", "", "name of the stage");
  (void)command.MarkFlagRequired("stage");
}

}  // namespace commands
