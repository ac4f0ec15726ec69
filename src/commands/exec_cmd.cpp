/*
 * Runs a command in a component of a stage. runExec splits the command line at "--", asks the
 * platform for an exec session and hands the returned WebSocket address to exec, whose error tells
 * how the session ended. The project, stage and component variables are shared state: InitExec
 * binds the first two to flags, and runExec sets the third from the first argument.
 */
#include "commands/exec_cmd.hpp"

#include <string>
#include <vector>

#include "api/session.hpp"
#include "cli/args.hpp"
#include "commands/exec_session.hpp"
#include "commands/resource.hpp"
#include "commands/stream_target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "tty/console.hpp"
#include "utils/check.hpp"
#include "utils/exit.hpp"
#include "utils/response.hpp"
#include "ws/errors.hpp"

namespace commands {

namespace {

constexpr const char* kCommandHint = "-- <COMMAND> [ARGS...]";

vandrel::Error runExec(cli::Command& command, const cli::Args& args) {
  // The count of arguments before "--". For "exec web -- ls -la" args holds web, ls and -la and
  // the count is 1, so words becomes ls and -la; without "--" words stays empty and the run stops
  // with the missing-command message.
  const int dash = command.ArgsLenAtDash();
  if (args.empty() || dash == 0) {
    message::Error("Component argument is required");
    message::Info("vandrel exec MY-COMPONENT", "-p", project, "-s", stage, kCommandHint);
    // The code relies on Exit not returning: args[0] is read right below and would be out of range
    // for an empty list.
    utils::Exit(1);
  }
  component = args[0];
  // Words between the component and "--" are not part of the command.
  std::vector<std::string> words;
  if (dash > 0) words.assign(args.begin() + dash, args.end());
  if (words.empty()) {
    message::Error("Command argument is required");
    message::Info("vandrel exec", component, "-p", project, "-s", stage, kCommandHint);
    utils::Exit(1);
  }
  utils::CheckMissingProject(project, [&command] { command.PrintHelp(); });

  // Used for log lines only; the request carries words as a list, so an argument with a space in
  // it stays one argument.
  std::string listed;
  for (const std::string& word : words) listed += word + " ";
  message::Debug("Executing command: " + listed);
  // Standard input alone decides this, so piped input asks for a session without a TTY.
  const bool isTerminal = tty::IsTerminal(STDIN_FILENO);
  message::Debug("TTY:", isTerminal);

  vandrel::ExecRequest body;
  body.SetCommand(words);
  body.SetTty(isTerminal);
  auto [session, response, err] = api::API()
                                      ->PipelineAPI
                                      .PipelineProjectsProjectStagesStageComponentsComponentExecPost(
                                          vandrel::Context(), project, stage, component)
                                      .ExecRequest(body)
                                      .Execute();
  utils::PrintResponse(response, err, "Failed to execute command");
  if (!session) {
    // A failed call has ended the run above; an answer without a body leaves no stream to open.
    message::Error("Failed to execute command: the answer names no session");
    utils::Exit(1);
  }
  message::Debug("Command:", listed);

  vandrel::Error ended = exec(session->GetWsUri());
  if (!ended || ws::IsNormalEnd(ended)) {
    message::Debug("Connection closed");
    return {};
  }
  // A script must be able to tell a session that failed from one that ended in order.
  message::Error(ended);
  utils::Exit(1);
}

}  // namespace

cli::Command ExecCmd{{
    .use = "exec <component> [flags] -- COMMAND [args...]",
    .short_help = "Execute commands in components",
    .long_help = "Executes provided command (and optional arguments) in a running component.",
    .example = "  # list files in current working directory of the component\n"
               "  vandrel exec my-component -p my-project -s my-stage -- ls -la\n"
               "  # start a bash session\n"
               "  vandrel exec my-component -p my-project -s my-stage -- bash",
    .args = cli::MinimumNArgs{1},
    .pre_run = middleware::Chain,
    .run = runExec,
    .valid_args_function = StageComponents(),
}};

void InitExec() {
  AddProjectFlag(ExecCmd, project);
  AddStageFlag(ExecCmd, stage, project);
}

}  // namespace commands
