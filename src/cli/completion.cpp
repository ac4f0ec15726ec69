/*
 * Answers a shell's completion request from the command tree itself and registers the commands
 * that print the shell scripts. A request takes its last word as the one under the cursor, lets
 * the words before it select a command, and then decides whether the cursor is on a flag's value,
 * a flag name or a positional word. The matching source supplies the candidates, and
 * PrintCompletions applies the environment switches and ends the answer with the directive.
 */
#include "cli/completion.hpp"

#include <algorithm>
#include <ostream>

#include "cli/args.hpp"
#include "cli/completion_scripts.hpp"

namespace cli {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// A root named my-tool with the suffix ACTIVE_HELP gives MY_TOOL_ACTIVE_HELP. The cast to unsigned
// char is needed because toupper is undefined for negative char values.
std::string EnvName(const Command& root, const std::string& suffix) {
  std::string name = root.Name();
  for (char& c : name) c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name + "_" + suffix;
}

// An undefined variable is not false, so descriptions stay on unless one of these exact spellings
// is set; an empty value leaves them on too.
bool IsFalse(const char* value) {
  static const char* const kFalse[] = {"0", "f", "F", "false", "FALSE", "False"};
  if (value == nullptr) return false;
  return std::any_of(std::begin(kFalse), std::end(kFalse), [&](const char* f) { return std::string(value) == f; });
}

Completions FlagNameCandidates(const Command& command, const std::string& toComplete) {
  Completions result{{}, Directive::NoFileComp};
  std::vector<Flag*> flags = command.VisibleLocalFlags();
  std::vector<Flag*> inherited = command.VisibleInheritedFlags();
  flags.insert(flags.end(), inherited.begin(), inherited.end());
  for (const Flag* flag : flags) {
    if (flag->Changed() && !flag->value().IsList()) continue;
    std::string name = "--" + flag->name;
    if (StartsWith(name, toComplete)) result.candidates.push_back(name + "\t" + flag->usage);
    if (!flag->shorthand.empty() && StartsWith("-" + flag->shorthand, toComplete)) {
      result.candidates.push_back("-" + flag->shorthand + "\t" + flag->usage);
    }
  }
  return result;
}

void PrintCompletions(const Command& root, const Completions& result, const EnvLookup& env) {
  const char* activeHelp = env(EnvName(root, "ACTIVE_HELP").c_str());
  bool noActiveHelp = activeHelp != nullptr && std::string(activeHelp) == "0";
  bool noDescriptions = IsFalse(env(EnvName(root, "COMPLETION_DESCRIPTIONS").c_str()));
  std::ostream& out = root.Out();
  for (std::string candidate : result.candidates) {
    bool hint = StartsWith(candidate, kActiveHelpMarker);
    if (hint && noActiveHelp) continue;
    // Without a tab, find returns npos and substr keeps the whole candidate. Hints are left out of
    // this cut because their text is not a value with a description.
    if (noDescriptions && !hint) candidate = candidate.substr(0, candidate.find('\t'));
    // One candidate is one line to the scripts.
    candidate = candidate.substr(0, candidate.find('\n'));
    out << candidate << "\n";
  }
  // This has to be the last line on the output stream, since the scripts read the directive from
  // the end of the answer.
  out << ":" << result.directive << "\n";
  root.Err() << "Completion ended with directive: " << result.directive << "\n";
}

}  // namespace

Completions SubcommandCandidates(const Command& command, const std::string& toComplete) {
  Completions result{{}, Directive::NoFileComp};
  for (const Command* child : command.VisibleCommands()) {
    if (StartsWith(child->Name(), toComplete)) result.candidates.push_back(child->Name() + "\t" + child->short_help);
  }
  return result;
}

void AddCompletionCommands(Command& root, EnvLookup env) {
  auto request = std::make_unique<Command>(CommandInfo{
      .use = std::string(kCompleteRequestName) + " [command-line]",
      .short_help = "Request shell completion choices for the specified command-line",
      .hidden = true,
  });
  request->raw_run_ = [env](Command& self, const Args& words) -> vandrel::Error {
    Args typed = words;
    std::string toComplete = typed.empty() ? "" : typed.back();
    if (!typed.empty()) typed.pop_back();
    // The word under the cursor is held back here, so a subcommand name being typed there is still
    // completed instead of being entered.
    auto [command, rest] = self.Root().Find(typed);
    bool afterDash = std::find(rest.begin(), rest.end(), "--") != rest.end();

    // Is the word under the cursor the value of a flag: "--output=js", or a word after "-o"?
    Flag* valueOf = nullptr;
    FlagScope scope = command->Scope();
    if (!afterDash && StartsWith(toComplete, "-") && toComplete.find('=') != std::string::npos) {
      std::string name = toComplete.substr(0, toComplete.find('='));
      valueOf = StartsWith(name, "--") ? scope.Lookup(name.substr(2))
                : name.size() == 2     ? scope.LookupShorthand(name[1])
                                       : nullptr;
      // With "--output=js" the name is "--output" and "js" is left to complete. For an unknown
      // flag the word stays whole.
      if (valueOf != nullptr) toComplete = toComplete.substr(name.size() + 1);
    } else if (!afterDash && !rest.empty() && TakesNextWord(scope, rest.back())) {
      // This refers into rest, so the lookup below has to come before pop_back destroys the word.
      const std::string& last = rest.back();
      valueOf = StartsWith(last, "--") ? scope.Lookup(last.substr(2)) : scope.LookupShorthand(last[1]);
      if (valueOf != nullptr) rest.pop_back();
    }

    ParsedLine line = ParseLine(scope, rest);
    // A line that does not parse still returns success: the reason goes to the error stream and
    // the Error directive makes the shell offer nothing.
    if (line.error) {
      self.Err() << "[Error] " << line.error.Message() << "\n";
      PrintCompletions(self.Root(), Completions{{}, Directive::Error}, env);
      return {};
    }
    if (vandrel::Error err = self.RunPersistentPreRun(words)) return err;

    Completions result;
    // A flag without a completion function leaves the result at its defaults, no candidates and
    // directive 0, which lets the shell fall back to file names.
    if (valueOf != nullptr) {
      if (valueOf->completion) result = valueOf->completion(*command, line.positional, toComplete);
    } else if (!afterDash && StartsWith(toComplete, "-")) {
      result = FlagNameCandidates(*command, toComplete);
    } else {
      if (line.positional.empty()) result = SubcommandCandidates(*command, toComplete);
      if (command->valid_args_function) {
        Completions own = command->valid_args_function(*command, line.positional, toComplete);
        result.candidates.insert(result.candidates.end(), own.candidates.begin(), own.candidates.end());
        // The function's directive replaces the NoFileComp that came with the subcommands, so it
        // alone decides about file names for the joined list.
        result.directive = own.directive;
      }
    }
    PrintCompletions(self.Root(), result, env);
    return {};
  };
  root.AddCommand(std::move(request));

  Command& completion = root.AddCommand(std::make_unique<Command>(CommandInfo{
      .use = "completion",
      .short_help = "Generate the autocompletion script for the specified shell",
      .long_help = "Generate the autocompletion script for " + root.Name() +
                   " for the specified shell.\nSee each sub-command's help for details on how to use the "
                   "generated script.",
  }));
  // The run handler keeps a reference to the table entry and is called after this function has
  // returned; that works because ShellScripts returns a static vector.
  for (const ShellScript& shell : ShellScripts()) {
    completion.AddCommand(std::make_unique<Command>(CommandInfo{
        .use = shell.shell,
        .short_help = "Generate the autocompletion script for " + shell.shell,
        .long_help = shell.HowToLoad(root.Name()),
        .args = NoArgs,
        .run = [&shell](Command& self, const Args&) -> vandrel::Error {
          self.Out() << shell.Script(self.Root().Name());
          return {};
        },
    }));
  }
}

}  // namespace cli
