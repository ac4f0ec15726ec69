/*
 * Ends a changing command with exactly one of three outcomes: a reported error, raw output, or a
 * success line with optional details. The helpers beside it serve stage commands and reads that
 * come before a write.
 */
#include "commands/change.hpp"

#include "message/printers.hpp"
#include "utils/raw_printer.hpp"

namespace commands {

vandrel::Error ReportChange(const Env& env, const ChangeText& text, const utils::Printable& raw,
                            const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& err) {
  if (vandrel::Error failed = utils::PrintResponse(response, err, text.failure)) return failed;
  if (utils::RawOutput printed = utils::NewRawPrinter().WithContent(raw).WithType(env.output).Print(); printed.printed) {
    return printed.err;
  }
  message::Success(text.success);
  // Calling an empty std::function would throw, and details is empty unless the command sets it.
  if (text.details) text.details();
  return {};
}

void AddStagePost(cli::Command& group, cli::Command& command, StageOptions& options) {
  AddProjectFlag(command, options.project);
  command.valid_args_function = StageArg(options.project);
  group.AddCommand(command);
}

bool AnsweredNotFound(const std::optional<vandrel::HttpResponse>& response) {
  // A call that got no answer is not a 404, so a lost connection is never taken for a missing
  // record.
  return response && response->statusCode == 404;
}

vandrel::Error HeldNothing(const std::string& what) {
  return vandrel::NewError("Failed to get " + what + ": the answer held no " + what);
}

}  // namespace commands
