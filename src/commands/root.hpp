#pragma once
// The root command "vandrel": the global flags, the step that runs before every command, and the
// program's run from the command line to its exit status.
//
// Before every command (groups and the completion request included) the root's persistent pre-run
// switches debug lines on with --debug, logs and re-binds flags that the configuration knows
// (a "project" flag not given takes the active configuration's default project and counts as
// given), decides colour, puts an --access-key into the configuration for this run only, and
// probes the shell.

#include <memory>
#include <string>

#include "cli/command.hpp"
#include "flags/output.hpp"
#include "utils/settings/config_store.hpp"

namespace commands {

// What the global flags and the pre-run set for the one command of this process.
extern bool Debug;           // --debug
extern std::string AccessKey;  // --access-key
extern flags::Output Output;   // -o/--output: "table", "json" or "yaml"
extern bool PrintVersion;    // -v/--version
extern std::string Shell;    // the shell probe's answer
extern bool IsAutoComplete;  // the command is the shell's completion request

// A command with this annotation (any value) keeps standard output for its protocol: every
// message line of the run goes to standard error, decided before anything is printed, and no
// start of it is taken for one from the desktop.
inline constexpr const char* kProtocolOnStdout = "protocol-on-stdout";

// Start-up runs before --debug is read: its debug lines are held here and printed by the pre-run
// once it has switched debug lines on (and dropped otherwise).
utils::DebugLog StartupDebugLog();

// The root command with its global flags (bound to the values above, which it resets), the value
// completion of --output, and its pre-run, which reads and sets `store`.
std::unique_ptr<cli::Command> NewRootCmd(utils::ConfigStore& store);

// The last start-up step: registers the configuration defaults in the process's store and builds
// the process's root with every root-level command and group. Once per process.
cli::Command& AssembleRoot(utils::ConfigStore& store);

// Runs one command line (the words after the program's name) on the standard streams. A returned
// error of the parser has been printed by it already, with the usage text unless the command
// silences it; a hook's or handler's failure is returned unprinted, for Finish.
vandrel::Error Execute(cli::Command& root, const cli::Args& words);

// The one place that reports what Execute returned: a parser error once more as
// "command: <message>", a handler's failure as utils::ReportFailure does. Returns the exit status.
int Finish(const vandrel::Error& err);

}  // namespace commands
