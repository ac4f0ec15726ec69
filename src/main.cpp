// The program's start: configuration, command tree, then the one command of the command line.

#include <new>
#include <string>
#include <vector>

#include "commands/groups.hpp"
#include "commands/root.hpp"
#include "middleware/config_init.hpp"
#include "tty/console.hpp"
#include "utils/check.hpp"
#include "utils/exit.hpp"
#include "utils/settings/config_store.hpp"
#include "utils/standard_descriptors.hpp"
#include "vandrel/heap_room.hpp"

namespace {

int run(int argc, char** argv) {
  // Every command but the server (which sets its own) is a single command.
  vandrel::SetHeapForOneCommand();
  // The client core's patterns and the shared HTTP client are made when a request first needs
  // them, so a run that sends nothing pays for neither.
  if (vandrel::Error err = middleware::initConfiguration(commands::StartupDebugLog())) {
    const auto* setup = err.As<middleware::ConfigSetupError>();
    return utils::ReportFailure(vandrel::WrapPrefix(setup->Context(), setup->Cause()));
  }
  // The groups read the loaded configuration (the project flags' defaults) before the root
  // registers the configuration defaults.
  commands::InitGroups();
  cli::Command& root = commands::AssembleRoot(utils::Config());
  // Threads of a command may still run (local-connect's connections): the process ends without
  // running destructors under them.
  return commands::Finish(commands::Execute(root, std::vector<std::string>(argv + 1, argv + argc)));
}

}  // namespace

int main(int argc, char** argv) {
  utils::HoldClosedStandardDescriptors();
  tty::PrepareConsole();
  int status = 1;
  // What could not get its memory has been freed on the way here: the error line needs little.
  try {
    status = run(argc, argv);
  } catch (const std::bad_alloc&) {
    status = utils::ReportFailure(vandrel::NewError("out of memory"));
  }
  utils::Exit(status);
}
