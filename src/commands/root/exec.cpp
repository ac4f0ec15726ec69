#include "commands/root/exec.hpp"

#include <cstdio>
#include <string_view>
#include <system_error>

#include "base/descriptor_io.hpp"
#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "message/stream_write.hpp"
#include "middleware/chain.hpp"
#include "stream/address.hpp"
#include "stream/exec_session.hpp"
#include "tty/console.hpp"
#include "tty/terminal_state.hpp"
#include "utils/check.hpp"
#include "utils/response.hpp"
#include "utils/settings/config_active.hpp"
#include "utils/signals.hpp"
#include "ws/errors.hpp"
#include "ws/url.hpp"

namespace commands::root {

namespace {

constexpr const char* kCommandHint = "-- <COMMAND> [ARGS...]";

vandrel::Error argumentMissing(const std::string& text, const std::string& hint) {
  return vandrel::MakeError<utils::Hinted>(text, std::vector<std::string>{hint});
}

// Every debug line of a stream, while debug lines are on.
stream::DebugLog streamDebug() {
  if (!message::DebugEnabled()) return {};
  return [](const std::string& line) { message::Debug(line); };
}

// A standard stream that the program writes through its console writer: the remote side's bytes
// take the same way as the program's own.
class ConsoleOutput final : public stream::OutputWriter {
 public:
  explicit ConsoleOutput(std::FILE* file) : file_(file) {}

  vandrel::Error Write(std::string_view bytes) override { return Failure(message::WriteStream(file_, bytes)); }
  vandrel::Error End() override { return Failure(message::EndWrites(file_)); }

 private:
  static vandrel::Error Failure(int errnum) {
    return errnum == 0 ? vandrel::Error() : vandrel::NewError(std::error_code(errnum, std::generic_category()).message());
  }

  std::FILE* file_;
};

// Opens the stream `wsUri` below `endpoint` and runs the session; raw mode is on for the session's
// length when standard input is a console (`isTerminal`) and is put back on every way out.
vandrel::Error runSession(const std::string& endpoint, const std::string& wsUri, bool isTerminal) {
  vandrel::Result<ws::URL> url = ws::ParseURL(stream::StreamAddress(endpoint, wsUri));
  if (url.err) return vandrel::WrapPrefix("Failed to parse websocket url", url.err);
  // Output to a closed pipe must fail as an error, not end the process.
  vandrel::IgnoreBrokenPipes();
  tty::TerminalState state;
  // Raw only once the stream is open: until then Ctrl-C is the user's way to give up a
  // connection that does not come.
  ws::RoundTripResult dialed = ws::RoundTrip(url.value);
  if (dialed.err) return dialed.err;
  if (isTerminal) {
    if (vandrel::Error err = tty::EnableRawMode(state)) {
      dialed.close();
      return err;
    }
    // A signal that ends the process must not leave the console raw.
    utils::RestoreOnSignals([state] { vandrel::BestEffort(tty::RestoreInputMode(state)); });
  }
  stream::ExecOptions session;
  session.inFd = state.StdInFd;
  if (isTerminal) session.consoleSize = tty::SizeReader(state);
  session.debug = streamDebug();
  ConsoleOutput consoleOut(stdout);
  ConsoleOutput consoleErr(stderr);
  if (message::WritesThroughConsole(stdout)) session.out = &consoleOut;
  if (message::WritesThroughConsole(stderr)) session.err = &consoleErr;
  vandrel::Error result = stream::wsCallback(dialed.conn, session);
  dialed.close();
  vandrel::BestEffort(tty::RestoreInputMode(state));  // the session's result is the one to report
  return result;
}

ExecOptions execOptions;

void readDash(ExecOptions& options, const cli::Command& command) {
  options.argsLenAtDash = command.ArgsLenAtDash();
}

cli::Command execCmd{{
    .use = "exec <component> [flags] -- COMMAND [args...]",
    .short_help = "Execute commands in components",
    .long_help = "Executes provided command (and optional arguments) in a running component.",
    .example = "  # list files in current working directory of the component\n"
               "  vandrel exec my-component -p my-project -s my-stage -- ls -la\n"
               "  # start a bash session\n"
               "  vandrel exec my-component -p my-project -s my-stage -- bash",
    .args = cli::MinimumNArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(execOptions, runExec, &ExecOptions::args, readDash),
    .valid_args_function = StageComponents(execOptions.project, execOptions.stage),
}};

}  // namespace

vandrel::Error runExec(Env& env, const ExecOptions& options) {
  const int dash = options.argsLenAtDash;
  if (options.args.empty() || dash == 0) {
    return argumentMissing("Component argument is required",
                           message::Join("vandrel exec MY-COMPONENT", "-p", options.project, "-s", options.stage,
                                         kCommandHint));
  }
  const std::string& component = options.args[0];
  // Words between the component and "--" are not part of the command.
  std::vector<std::string> words;
  if (dash > 0) words.assign(options.args.begin() + dash, options.args.end());
  if (words.empty()) {
    return argumentMissing("Command argument is required", message::Join("vandrel exec", component, "-p",
                                                                         options.project, "-s", options.stage,
                                                                         kCommandHint));
  }
  if (vandrel::Error err = utils::CheckMissingProject(options.project, env.help)) return err;

  std::string listed;
  for (const std::string& word : words) listed += word + " ";
  message::Debug("Executing command: " + listed);
  // Asked once: the request's tty flag and the session's raw mode must agree.
  const bool isTerminal = tty::IsTerminal(STDIN_FILENO);
  message::Debug("TTY:", isTerminal);

  vandrel::ExecRequest body;
  body.SetCommand(words);
  body.SetTty(isTerminal);
  auto [session, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageComponentsComponentExecPost(env.ctx, options.project,
                                                                       options.stage, component)
        .ExecRequest(body)
        .Execute();
  });
  if (vandrel::Error failed = utils::PrintResponse(response, err, "Failed to execute command")) return failed;
  // An answer without a body leaves no stream to open.
  if (!session) return vandrel::NewError("Failed to execute command: the answer names no session");
  message::Debug("Command:", listed);

  vandrel::Error ended = runSession(utils::GetActiveEndpoint(env.store), session->GetWsUri(), isTerminal);
  if (!ended || ws::IsNormalEnd(ended)) {
    message::Debug("Connection closed");
    return {};
  }
  // A script must be able to tell a session that failed from one that ended in order.
  return ended;
}

void AddExec(cli::Command& root) {
  AddProjectFlag(execCmd, execOptions.project);
  AddStageFlag(execCmd, execOptions.stage, execOptions.project);
  root.AddCommand(execCmd);
}

}  // namespace commands::root
