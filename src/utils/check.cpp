/*
 * Makes failures as values and, at the end of a command, prints them. NewFatalError and
 * CheckMissingProject only build an error for the caller to return. ReportFailure picks the output
 * by the error's type and gives the exit status, while CheckErr leaves a debug line and lets the
 * caller go on.
 */
#include "utils/check.hpp"

#include "message/printers.hpp"

namespace utils {

void CheckErr(const vandrel::Error& err, const std::string& message) {
  if (err) message::Debug(message + ":", err);
}

vandrel::Error NewFatalError(std::string context, vandrel::Error cause) {
  return vandrel::MakeError<FatalError>(std::move(context), std::move(cause));
}

vandrel::Error CheckMissingProject(const std::string& project, const std::function<void()>& printHelp) {
  if (!project.empty()) return {};
  return vandrel::MakeError<Hinted>(
      "Missing project. Either define a default project in your cli config, or provide one via the -p option.",
      std::vector<std::string>{"e.g.: vandrel set cli-config --default-project PROJECT",
                               "or: vandrel list release ... -p PROJECT"},
      printHelp);
}

int ReportFailure(const vandrel::Error& err) {
  if (!err) return 0;
  if (err.As<Reported>()) return 1;
  if (const Hinted* hinted = err.As<Hinted>()) {
    // The help comes first, so that the error and its hints stand below it.
    if (hinted->Help()) hinted->Help()();
    message::Error(hinted->Message());
    for (const std::string& hint : hinted->Hints()) message::Info(hint);
    return 1;
  }
  // FatalError needs no branch of its own, since its message already joins context and cause.
  message::Error(err);
  return 1;
}

}  // namespace utils
