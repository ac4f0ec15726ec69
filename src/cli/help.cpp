// The generated help and usage texts of a command, and the "help" command that prints them.

#include <algorithm>
#include <sstream>

#include "cli/command.hpp"
#include "cli/completion.hpp"

namespace cli {

namespace {

// Leading blanks stay, so the indentation of example texts survives; a text of blanks alone
// becomes empty.
std::string TrimTrailing(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t')) text.pop_back();
  return text;
}

// The default is compared as text whatever the flag's type, so the usual "off" values of booleans,
// numbers and lists add nothing to the help line.
std::string DefaultSuffix(const Flag& flag) {
  const std::string& def = flag.default_text;
  if (def.empty() || def == "false" || def == "0" || def == "[]") return "";
  if (flag.value().Type() == "string") return " (default \"" + def + "\")";
  return " (default " + def + ")";
}

// One line per flag: names and placeholder, then the help text in a common column.
std::string FlagUsages(const std::vector<Flag*>& flags) {
  std::vector<std::string> left;
  size_t width = 0;
  for (const Flag* flag : flags) {
    // Both forms put six characters before the "--" ("  -o, " against six spaces), so long names
    // line up with or without a shorthand.
    std::string names = flag->shorthand.empty() ? "      --" + flag->name : "  -" + flag->shorthand + ", --" + flag->name;
    if (!flag->value().IsBool()) names += " " + flag->value().Type();
    width = std::max(width, names.size());
    left.push_back(std::move(names));
  }
  std::string text;
  for (size_t i = 0; i < flags.size(); ++i) {
    std::string usage = flags[i]->usage + DefaultSuffix(*flags[i]);
    std::string indent = "\n" + std::string(width + 3, ' ');
    // The search resumes behind the inserted indent. The indent itself starts with a newline, so
    // searching from `at` again would find it forever.
    for (size_t at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at + indent.size())) {
      usage.replace(at, 1, indent);
    }
    // `width` is the longest left part, so the subtraction cannot wrap. With width 20 and a left
    // part of 14, 9 spaces follow and the help starts at column 23, where the indent of continued
    // lines ends too.
    text += left[i] + std::string(width - left[i].size() + 3, ' ') + usage + "\n";
  }
  return TrimTrailing(text);
}

}  // namespace

// Each section writes its own leading newlines, so one that is left out leaves no gap. Only
// visible commands and flags are counted when deciding whether a section appears.
std::string Command::UsageText() const {
  std::vector<const Command*> commands = VisibleCommands();
  std::vector<Flag*> local = VisibleLocalFlags();
  std::vector<Flag*> inherited = VisibleInheritedFlags();
  std::ostringstream text;
  text << "Usage:";
  if (run || raw_run_) {
    std::string line = parent_ == nullptr ? use : parent_->CommandPath() + " " + use;
    // A `use` text that already places "[flags]" itself does not get a second one.
    if ((!local.empty() || !inherited.empty()) && line.find("[flags]") == std::string::npos) line += " [flags]";
    text << "\n  " << line;
  }
  if (!commands.empty()) text << "\n  " << CommandPath() << " [command]";
  if (!aliases.empty()) {
    text << "\n\nAliases:\n  " << Name();
    for (const std::string& alias : aliases) text << ", " << alias;
  }
  if (!example.empty()) text << "\n\nExamples:\n" << TrimTrailing(example);
  if (!commands.empty()) {
    // Names are padded to at least 11 characters, and a longer name widens the column for all.
    // "add" gets 11 - 3 + 1 = 9 spaces before its short help.
    size_t width = 11;
    for (const Command* c : commands) width = std::max(width, c->Name().size());
    text << "\n\nAvailable Commands:";
    for (const Command* c : commands) {
      // Trimming removes the padding that would trail a command without a short help.
      text << "\n  " << TrimTrailing(c->Name() + std::string(width - c->Name().size() + 1, ' ') + c->short_help);
    }
  }
  if (!local.empty()) text << "\n\nFlags:\n" << FlagUsages(local);
  if (!inherited.empty()) text << "\n\nGlobal Flags:\n" << FlagUsages(inherited);
  if (!commands.empty()) {
    text << "\n\nUse \"" << CommandPath() << " [command] --help\" for more information about a command.";
  }
  text << "\n";
  return text.str();
}

std::string Command::HelpText() const {
  std::string about = TrimTrailing(long_help.empty() ? short_help : long_help);
  return about.empty() ? UsageText() : about + "\n\n" + UsageText();
}

void AddHelpCommand(Command& root) {
  Command& help = root.AddCommand(std::make_unique<Command>(CommandInfo{
      .use = "help [command]",
      .short_help = "Help about any command",
      .long_help = "Prints the help of the command named, as \"" + root.Name() + " <command> --help\" does; without a " +
                   "command, the help of " + root.Name() + ".",
      // One subcommand name after another, as the command line itself is completed.
      .valid_args_function = [](Command& self, const Args& args, const std::string& toComplete) {
        auto [named, rest] = self.Root().Find(args);
        // Words that Find could not match to a command leave nothing to suggest, and file names
        // are ruled out as well.
        if (!rest.empty()) return Completions{{}, Directive::NoFileComp};
        return SubcommandCandidates(*named, toComplete);
      },
  }));
  // The handler is a raw one, so it receives the words after "help" and passes on what Find leaves
  // of them to the command named.
  help.raw_run_ = [](Command& self, const Args& words) -> vandrel::Error {
    auto [named, rest] = self.Root().Find(words);
    // At the root a word left over names no command: the line fails as it would without "help".
    bool unknown = named->Parent() == nullptr && FirstPlainWord(named->Scope(), rest) < rest.size();
    // "--help" goes in front because words behind a "--" count as positional. Thus "help add" runs
    // the "add" command with "--help". Below the root, leftover words do not prevent this.
    if (!unknown) rest.insert(rest.begin(), "--help");
    return named->RunPhases(rest);
  };
}

}  // namespace cli
