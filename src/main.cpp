// The program's start: configuration, command tree, then the one command of the command line.

#include <malloc.h>

#include <new>
#include <string>
#include <vector>

#include "commands/groups.hpp"
#include "commands/root.hpp"
#include "middleware/config_init.hpp"
#include "utils/check.hpp"
#include "utils/exit.hpp"

namespace {

int run(int argc, char** argv) {
  // Large blocks come from the heap rather than from mappings of their own, at the bounds glibc
  // grows to by itself after its first large free: the reader's buffers of a large answer, once
  // freed, then hold its table instead of being unmapped and their pages faulted in again.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // The client core's patterns and the shared HTTP client are made when a request first needs
  // them, so a run that sends nothing pays for neither.
  if (vandrel::Error err = middleware::initConfiguration(commands::StartupDebugLog())) {
    const auto* setup = err.As<middleware::ConfigSetupError>();
    utils::Exit(utils::ReportFailure(vandrel::WrapPrefix(setup->Context(), setup->Cause())));
  }
  // The groups read the loaded configuration (the project flags' defaults) before the root
  // registers the configuration defaults.
  commands::InitGroups();
  cli::Command& root = commands::AssembleRoot();
  // Threads of a command may still run (local-connect's connections): the process ends without
  // running destructors under them.
  return commands::Finish(commands::Execute(root, std::vector<std::string>(argv + 1, argv + argc)));
}

}  // namespace

int main(int argc, char** argv) {
  int status = 1;
  // What could not get its memory has been freed on the way here: the error line needs little.
  try {
    status = run(argc, argv);
  } catch (const std::bad_alloc&) {
    status = utils::ReportFailure(vandrel::NewError("out of memory"));
  }
  utils::Exit(status);
}
