#include "commands/root.hpp"

#include <unistd.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "cli/completion.hpp"
#include "commands/groups.hpp"
#include "commands/root/exec.hpp"
#include "commands/root/info.hpp"
#include "commands/root/local_connect.hpp"
#include "commands/root/login.hpp"
#include "commands/root/rest.hpp"
#include "completion/completer.hpp"
#include "internal/version/version.hpp"
#include "message/output.hpp"
#include "message/printers.hpp"
#include "tty/color_output.hpp"
#include "tty/console_host.hpp"
#include "utils/settings/config_active.hpp"
#include "utils/check.hpp"
#include "utils/settings/config_keys.hpp"

namespace commands {

bool Debug = false;
std::string AccessKey;
flags::Output Output;
bool PrintVersion = false;
std::string Shell;
bool IsAutoComplete = false;

namespace {

std::vector<std::string>& startupLines() {
  static std::vector<std::string> lines;
  return lines;
}

void printStartupLines() {
  for (const std::string& line : startupLines()) message::Debug(line);
  startupLines().clear();
}

// For every flag not given whose name the configuration knows. Only "project" changes: it takes
// the active configuration's default project, and then counts as given, so a required check on it
// passes and the handler's own missing-project check decides.
void bindFlags(cli::Command& command, const utils::ConfigStore& store) {
  for (cli::Flag* flag : command.AllFlags()) {
    if (flag->Changed() || !store.IsSet(flag->name)) continue;
    message::Debug("Binding flag:", flag->name);
    if (flag->name == "project") {
      // A text flag takes every word.
      (void)flag->Set(utils::GetActiveDefaultProject(store));
    }
  }
}

// The command and subcommand the debug lines name: the annotations when they name a subcommand,
// else the second and third word of the command path.
std::pair<std::string, std::string> commandIdentity(const cli::Command& command) {
  auto subcommand = command.annotations.find("subcommand");
  if (subcommand != command.annotations.end() && !subcommand->second.empty()) {
    auto name = command.annotations.find("command");
    if (name != command.annotations.end()) return {name->second, subcommand->second};
  }
  std::vector<std::string> words;
  std::istringstream path(command.CommandPath());
  for (std::string word; path >> word;) words.push_back(word);
  return {words.size() > 1 ? words[1] : "", words.size() > 2 ? words[2] : ""};
}

vandrel::Error persistentPreRun(cli::Command& command, utils::ConfigStore& store) {
  // Before the flag binding, so that its lines show.
  if (Debug) message::SetDebug(true);
  printStartupLines();
  bindFlags(command, store);
  message::SetColor(tty::AllowsColorOutput());
  if (!AccessKey.empty()) {
    // Run-only: a command that saves the configuration keeps the stored tokens.
    store.SetRunOnly(utils::keys::kTokenType, utils::keys::kAccessKeyType);
    store.SetRunOnly(utils::keys::kAccessToken, AccessKey);
    message::Debug("Access-Key set");
  }
  auto [name, subcommand] = commandIdentity(command);
  message::Debug("Command:", name);
  message::Debug("Subcommand:", subcommand);
  IsAutoComplete = command.CommandPath().find(cli::kCompleteRequestName) != std::string::npos;
  Shell = tty::DetermineShell();
  message::Debug("AutoCompleteRun:", IsAutoComplete);
  message::Debug("Shell:", Shell);
  message::Debug("ActiveHelpEnabled:", completion::ActiveHelpEnabled);
  return {};
}

vandrel::Error runRoot(cli::Command& command, const cli::Args&) {
  if (PrintVersion) {
    message::Print("Vandrel CLI", version::Version(), "/ build", version::Commit());
  } else {
    command.PrintHelp();
  }
  return {};
}

void addFlags(cli::Command& root) {
  cli::FlagSet& persistent = root.PersistentFlags();
  persistent.Bool(&Debug, "debug", "", false, "debug output");
  persistent.String(&AccessKey, "access-key", "", "", "access key i.e. '<key-id>:<secret>'");
  Output = flags::Output();
  (void)Output.Set("table");  // a valid word
  persistent.Var(&Output, "output", "o", "raw output type (table/json/yaml)");
  root.RegisterFlagCompletion("output", completion::CompletionFor(completion::CompletionType::Output));
  root.Flags().Bool(&PrintVersion, "version", "v", false, "display version");
}

bool keepsStdoutForProtocol(const cli::Command& command) {
  return command.annotations.count(kProtocolOnStdout) != 0;
}

}  // namespace

utils::DebugLog StartupDebugLog() {
  return [](const std::string& line) { startupLines().push_back(line); };
}

std::unique_ptr<cli::Command> NewRootCmd(utils::ConfigStore& store) {
  Shell.clear();
  IsAutoComplete = false;
  auto root = std::make_unique<cli::Command>(cli::CommandInfo{
      .use = "vandrel",
      .short_help = "Vandrel CLI",
      .long_help = "The Vandrel command line interface",
      .persistent_pre_run = [&store](cli::Command& command, const cli::Args&) {
        return persistentPreRun(command, store);
      },
      .run = runRoot,
  });
  addFlags(*root);
  return root;
}

cli::Command& AssembleRoot(utils::ConfigStore& store) {
  static std::unique_ptr<cli::Command> rootCmd;
  if (rootCmd) return *rootCmd;
  store.SetDefault(utils::keys::kAuthor, "Oxbrenna GmbH");
  store.SetDefault(utils::keys::kOidcId, "vandrel-cli");
  store.SetDefault(utils::keys::kActiveConfig, "default");
  rootCmd = NewRootCmd(store);
  // The root-level commands, each in src/commands/root/<name>.cpp, in the order the root adds them.
  for (void (*add)(cli::Command&) : {root::AddLogin, root::AddExec, root::AddInfo, root::AddLocalConnect, root::AddRest}) {
    add(*rootCmd);
  }
  addSubcommands(*rootCmd);
  cli::AddCompletionCommands(*rootCmd);
  cli::AddHelpCommand(*rootCmd);
  // Its standard output is read by the shell scripts: a debug line there would be offered as a
  // candidate.
  rootCmd->FindChild(cli::kCompleteRequestName)->annotations[kProtocolOnStdout] = "";
  return *rootCmd;
}

int Finish(const vandrel::Error& err) {
  if (!err) return 0;
  // The parser printed its own error and the usage; the entry point names it once more.
  if (!err.As<cli::HookFailure>() && !err.As<utils::Reported>()) {
    message::Error("command:", err);
    return 1;
  }
  return utils::ReportFailure(err);
}

vandrel::Error Execute(cli::Command& root, const cli::Args& words) {
  const bool protocol = keepsStdoutForProtocol(*root.Find(words).first);
  // A protocol's user is a program, which starts it on a console of its own as the desktop does.
  if (!protocol && tty::StartedFromDesktop()) {
    std::cerr << "This is a command line tool.\n\nYou need to open a console and run it from there.\n";
    ::sleep(5);
    return vandrel::MakeError<utils::Reported>(vandrel::NewError("started from the desktop"));
  }
  if (protocol) message::SetMessagesToStderr(true);
  return root.Execute(words, cli::Io{std::cout, std::cerr});
}

}  // namespace commands
