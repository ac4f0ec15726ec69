#include "utils/check.hpp"

#include "message/printers.hpp"
#include "utils/exit.hpp"

namespace utils {

void CheckErr(const vandrel::Error& err, const std::string& message, bool fatal, bool debug) {
  if (!err) return;
  if (debug) {
    message::Debug(message + ":", err);
  } else {
    message::Error(message + ":", err);
  }
  if (fatal) Exit(1);
}

vandrel::Error NewFatalError(std::string context, vandrel::Error cause) {
  return vandrel::MakeError<FatalError>(std::move(context), std::move(cause));
}

void CheckFatal(const vandrel::Error& err) {
  if (const auto* fatal = err.As<FatalError>()) CheckErr(fatal->Cause(), fatal->Context(), true, false);
}

void CheckMissingProject(const std::string& project, const std::function<void()>& printHelp) {
  if (!project.empty()) return;
  if (printHelp) printHelp();
  message::Error(
      "Missing project. Either define a default project in your cli config, or provide one via the -p "
      "option.");
  message::Info("e.g.: vandrel set cli-config --default-project PROJECT");
  message::Info("or: vandrel list release ... -p PROJECT");
  Exit(1);
}

}  // namespace utils
