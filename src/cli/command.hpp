#pragma once
// A command of the tree: its texts, flags, positional-argument check and hooks, and the run of one
// command line through it.
//
// A run goes through these phases, in this order, and stops at the first error:
//   1. select the command from the words (persistent flags may come before a subcommand word);
//   2. parse the flags ("-h"/"--help" prints the command's help and ends the run here);
//   3. check the positional arguments;
//   4. the nearest persistent pre-run (the running command's own, else its nearest ancestor's);
//   5. the command's own pre-run;
//   6. required flags and mutually exclusive flag groups, so that a flag that a pre-run sets
//      through SetFlag counts as given;
//   7. the run handler.
// A command without a run handler prints its help. Errors of the parser (phases 1 to 3 and 6) are
// printed as "Error: <message>" and the usage text on the error stream and returned to the caller;
// an error of a hook or handler is returned unprinted, as a HookFailure, for the caller to report.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completions.hpp"
#include "cli/flag_set.hpp"
#include "cli/parser.hpp"
#include "base/error.hpp"

namespace cli {

using Args = std::vector<std::string>;
// Hooks and handlers receive the running command and its positional arguments.
using Handler = std::function<vandrel::Error(Command& command, const Args& args)>;
using ArgsCheck = std::function<vandrel::Error(const Command& command, const Args& args)>;
// Reads an environment variable; nullptr when it is not defined.
using EnvLookup = std::function<const char*(const char* name)>;

// The streams one run writes to.
struct Io {
  std::ostream& out;
  std::ostream& err;
};

// The failure of a pre-run hook or a run handler, wrapping what it returned.
class HookFailure : public vandrel::ErrorValue {
 public:
  explicit HookFailure(vandrel::Error cause) : cause_(std::move(cause)) {}
  std::string Message() const override { return cause_.Message(); }
  vandrel::Error Unwrap() const override { return cause_; }
  // Empty without `err`.
  static vandrel::Error Of(vandrel::Error err) {
    return err ? vandrel::MakeError<HookFailure>(std::move(err)) : vandrel::Error();
  }

 private:
  vandrel::Error cause_;
};

// The declared part of a command; a Command is built from one.
struct CommandInfo {
  std::string use{};  // the name, then placeholders: "config-data <config>"
  std::string short_help{};
  std::string long_help{};
  std::string example{};  // shown as written: each line already indented
  std::vector<std::string> aliases{};
  std::map<std::string, std::string> annotations{};
  bool hidden = false;        // left out of help lists and completion, still runs
  bool silence_usage = false; // an error prints only the "Error:" line
  // Unset: any words are accepted, except that the root of a tree with subcommands refuses a word
  // that names no subcommand.
  ArgsCheck args{};
  Handler persistent_pre_run{};  // runs for this command and every descendant without its own
  Handler pre_run{};
  Handler run{};
  CompletionFunc valid_args_function{};  // completes positional arguments
};

class Command : public CommandInfo {
 public:
  explicit Command(CommandInfo info);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  std::string Name() const;
  // The names from the root down, joined by blanks: "vandrel list stage".
  std::string CommandPath() const;
  Command* Parent() const { return parent_; }
  Command& Root();
  const Command& Root() const;

  // Adds a subcommand that the caller keeps alive (commands are usually module variables).
  Command& AddCommand(Command& child);
  // Adds a subcommand that this command owns.
  Command& AddCommand(std::unique_ptr<Command> child);
  const std::vector<Command*>& Commands() const { return children_; }
  // The subcommand with this name or alias, hidden ones included.
  Command* FindChild(std::string_view word) const;

  // Flags of this command only.
  FlagSet& Flags() { return flags_; }
  // Flags of this command and all its descendants, usable before and after subcommand words.
  FlagSet& PersistentFlags() { return persistent_flags_; }
  // Every flag the command accepts: its own, then the persistent ones it inherits.
  std::vector<Flag*> AllFlags() const;
  Flag* LookupFlag(std::string_view name) const;
  // Sets a flag the way the command line would: it then counts as given.
  vandrel::Error SetFlag(std::string_view name, const std::string& word);
  // These name flags the command was built with: an unknown name is a mistake in the program,
  // which stops at start-up with a message naming the flag.
  void MarkFlagRequired(std::string_view name);
  void MarkFlagsMutuallyExclusive(std::vector<std::string> names);
  void RegisterFlagCompletion(std::string_view name, CompletionFunc completion);

  // How many positional arguments stood before "--"; -1 when the line had none.
  int ArgsLenAtDash() const { return args_len_at_dash_; }

  // The streams of the current run (the process's standard streams outside a run).
  std::ostream& Out() const;
  std::ostream& Err() const;
  std::string HelpText() const;
  std::string UsageText() const;
  // Prints the help on the output stream.
  void PrintHelp() const;

  // Runs one command line (the words after the program's name) on this root command.
  vandrel::Error Execute(const Args& words, Io io);
  // The command that the words select, and the words left once its name words are taken out.
  std::pair<Command*, Args> Find(const Args& words);

  // Own local and persistent flags, then inherited ones, as the help and completion list them:
  // hidden ones left out, each part sorted by name.
  std::vector<Flag*> VisibleLocalFlags() const;
  std::vector<Flag*> VisibleInheritedFlags() const;
  std::vector<const Command*> VisibleCommands() const;

 private:
  friend void AddCompletionCommands(Command& root, EnvLookup env);
  friend void AddHelpCommand(Command& root);

  FlagScope Scope() const;
  // The flag of this name, or the program stops naming it.
  Flag& RegisteredFlag(std::string_view name) const;
  vandrel::Error RunPhases(const Args& words);
  vandrel::Error RunPersistentPreRun(const Args& args);
  vandrel::Error CheckFlagRules() const;

  Command* parent_ = nullptr;
  std::vector<Command*> children_;
  std::vector<std::unique_ptr<Command>> owned_;
  FlagSet flags_;
  FlagSet persistent_flags_;
  std::vector<std::vector<std::string>> exclusive_groups_;
  bool help_requested_ = false;
  int args_len_at_dash_ = -1;
  std::ostream* out_ = nullptr;  // set on the root by Execute
  std::ostream* err_ = nullptr;
  // Takes the words unparsed and runs its own phases (the completion request, "help").
  Handler raw_run_;
  // On the root: the command whose phases ran last in this run.
  const Command* ran_ = nullptr;
};

// A run handler that prints the command's help: the handler of a command group, whose unknown
// words are not an error.
vandrel::Error ShowHelp(Command& command, const Args& args);

// Adds "help [command ...]" to the root: "help <words>" runs as "<words> --help" does, so it prints
// the same text; words that name no command fail as they do alone ("unknown command").
void AddHelpCommand(Command& root);

}  // namespace cli
