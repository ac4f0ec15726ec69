/*
 * Runs a tree of commands: Execute sets the streams, Find walks down to the command that the words
 * name, and RunPhases parses the rest, checks it and calls the hooks and the run function. The
 * streams and the command that ran last are kept on the root, where the whole tree reaches them.
 * Commands must be linked with AddCommand before a child uses inherited flags, because those are
 * found by following parent pointers.
 */
#include "cli/command.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/args.hpp"

namespace cli {

Command::Command(CommandInfo info) : CommandInfo(std::move(info)) {
  flags_.Bool(&help_requested_, "help", "h", false, "help for " + Name());
}

// A `use` of "get NAME" gives "get"; without a blank, find returns npos and substr takes the whole
// text.
std::string Command::Name() const { return use.substr(0, use.find(' ')); }

std::string Command::CommandPath() const {
  return parent_ == nullptr ? Name() : parent_->CommandPath() + " " + Name();
}

Command& Command::Root() { return parent_ == nullptr ? *this : parent_->Root(); }
const Command& Command::Root() const { return parent_ == nullptr ? *this : parent_->Root(); }

// The child is borrowed, not owned, so it must stay alive and in place for as long as the tree is
// used.
Command& Command::AddCommand(Command& child) {
  child.parent_ = this;
  children_.push_back(&child);
  return child;
}

Command& Command::AddCommand(std::unique_ptr<Command> child) {
  // Growing owned_ moves the pointers and not the commands, so the addresses in children_ stay
  // valid.
  owned_.push_back(std::move(child));
  return AddCommand(*owned_.back());
}

Command* Command::FindChild(std::string_view word) const {
  // Children are tried in the order they were added, so an alias of an earlier child wins over the
  // same name on a later one.
  for (Command* child : children_) {
    if (child->Name() == word) return child;
    if (std::find(child->aliases.begin(), child->aliases.end(), word) != child->aliases.end()) return child;
  }
  return nullptr;
}

// The sets go from near to far: the command's own flags, its persistent ones, then those of each
// ancestor. AllFlags gathers in the same order.
FlagScope Command::Scope() const {
  std::vector<const FlagSet*> sets{&flags_};
  for (const Command* c = this; c != nullptr; c = c->parent_) sets.push_back(&c->persistent_flags_);
  return FlagScope(std::move(sets));
}

std::vector<Flag*> Command::AllFlags() const {
  std::vector<Flag*> all;
  auto take = [&](const FlagSet& set) {
    for (const auto& flag : set.All()) {
      // The nearest flag of a name wins; a farther one is left out of the help lists and of the
      // check for required flags.
      bool shadowed = std::any_of(all.begin(), all.end(), [&](Flag* f) { return f->name == flag->name; });
      if (!shadowed) all.push_back(flag.get());
    }
  };
  take(flags_);
  for (const Command* c = this; c != nullptr; c = c->parent_) take(c->persistent_flags_);
  return all;
}

namespace {

std::vector<Flag*> VisibleSorted(std::vector<Flag*> flags) {
  std::erase_if(flags, [](Flag* f) { return f->hidden; });
  std::sort(flags.begin(), flags.end(), [](Flag* a, Flag* b) { return a->name < b->name; });
  return flags;
}

}  // namespace

std::vector<Flag*> Command::VisibleLocalFlags() const {
  std::vector<Flag*> own;
  for (Flag* flag : AllFlags()) {
    // The own sets come first in AllFlags, so a name found in them belongs to this command's flag
    // and not to an ancestor's.
    if (flags_.Lookup(flag->name) != nullptr || persistent_flags_.Lookup(flag->name) != nullptr) own.push_back(flag);
  }
  return VisibleSorted(std::move(own));
}

std::vector<Flag*> Command::VisibleInheritedFlags() const {
  std::vector<Flag*> inherited;
  for (Flag* flag : AllFlags()) {
    if (flags_.Lookup(flag->name) == nullptr && persistent_flags_.Lookup(flag->name) == nullptr) {
      inherited.push_back(flag);
    }
  }
  return VisibleSorted(std::move(inherited));
}

std::vector<const Command*> Command::VisibleCommands() const {
  std::vector<const Command*> visible;
  for (const Command* child : children_) {
    if (!child->hidden) visible.push_back(child);
  }
  std::sort(visible.begin(), visible.end(), [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
  return visible;
}

Flag* Command::LookupFlag(std::string_view name) const { return Scope().Lookup(name); }

vandrel::Error Command::SetFlag(std::string_view name, const std::string& word) {
  Flag* flag = LookupFlag(name);
  if (flag == nullptr) return vandrel::NewError("no such flag --" + std::string(name));
  return flag->Set(word);
}

// For names written in the program itself: an unknown one aborts the process, where SetFlag
// returns an error.
Flag& Command::RegisteredFlag(std::string_view name) const {
  Flag* flag = LookupFlag(name);
  if (flag == nullptr) {
    std::fprintf(stderr, "flag --%.*s of command %s is not defined\n", static_cast<int>(name.size()), name.data(),
                 CommandPath().c_str());
    std::abort();
  }
  return *flag;
}

void Command::MarkFlagRequired(std::string_view name) { RegisteredFlag(name).required = true; }

void Command::MarkFlagsMutuallyExclusive(std::vector<std::string> names) {
  // Called just to abort on an unknown name now, since CheckFlagRules relies on the lookup finding
  // each flag of a group.
  for (const std::string& name : names) RegisteredFlag(name);
  exclusive_groups_.push_back(std::move(names));
}

void Command::RegisterFlagCompletion(std::string_view name, CompletionFunc completion) {
  RegisteredFlag(name).completion = std::move(completion);
}

std::ostream& Command::Out() const {
  const Command& root = Root();
  return root.out_ != nullptr ? *root.out_ : std::cout;
}

std::ostream& Command::Err() const {
  const Command& root = Root();
  return root.err_ != nullptr ? *root.err_ : std::cerr;
}

void Command::PrintHelp() const { Out() << HelpText(); }

vandrel::Error ShowHelp(Command& command, const Args&) {
  command.PrintHelp();
  return {};
}

// Goes down one command per round and removes the word that named it, leaving flags in place for
// RunPhases to parse. With "b" a child of "a", the words a b x end at "b" with x left over. The
// scope is taken anew each round, as it changes with the command.
std::pair<Command*, Args> Command::Find(const Args& words) {
  Command* command = this;
  Args rest = words;
  while (true) {
    size_t at = FirstPlainWord(command->Scope(), rest);
    if (at == rest.size()) break;
    Command* next = command->FindChild(rest[at]);
    if (next == nullptr) break;
    rest.erase(rest.begin() + static_cast<long>(at));
    command = next;
  }
  return {command, rest};
}

vandrel::Error Command::Execute(const Args& words, Io io) {
  Root().out_ = &io.out;
  Root().err_ = &io.err;
  auto [command, rest] = Find(words);
  vandrel::Error err = command->RunPhases(rest);
  // The usage of the command whose line was refused: "help" hands its words on to the one they name.
  const Command& refused = *Root().ran_;
  // An error that holds a HookFailure is returned without being printed; others, such as a bad
  // flag or a wrong number of words, are printed here.
  if (err && !err.As<HookFailure>()) {
    io.err << "Error: " << err.Message() << "\n";
    if (!refused.silence_usage) io.err << refused.UsageText() << "\n";
  }
  return err;
}

vandrel::Error Command::RunPhases(const Args& words) {
  // Set before anything can fail, because Execute dereferences ran_ whatever the outcome.
  Root().ran_ = this;
  // A raw run gets its words unparsed, and none of the help, argument, hook or flag steps below
  // apply to it.
  if (raw_run_) return raw_run_(*this, words);
  ParsedLine line = ParseLine(Scope(), words);
  if (line.error) return line.error;
  args_len_at_dash_ = line.args_len_at_dash;
  // Tested before the checks, so that help is shown even when words are wrong or required flags
  // are missing. A command without a run function shows its help too.
  if (help_requested_ || !run) {
    PrintHelp();
    return {};
  }
  const ArgsCheck& check = args ? args : DefaultArgs;
  if (vandrel::Error err = check(*this, line.positional)) return err;
  if (vandrel::Error err = RunPersistentPreRun(line.positional)) return HookFailure::Of(err);
  if (pre_run) {
    if (vandrel::Error err = pre_run(*this, line.positional)) return HookFailure::Of(err);
  }
  // Comes after both pre-run hooks, so these have already run when a missing or conflicting flag
  // stops the command.
  if (vandrel::Error err = CheckFlagRules()) return err;
  return HookFailure::Of(run(*this, line.positional));
}

// Only the nearest hook runs, starting from this command; those of farther ancestors are not
// called as well. It is handed the command being run, not the one that declares it.
vandrel::Error Command::RunPersistentPreRun(const Args& args) {
  for (Command* c = this; c != nullptr; c = c->parent_) {
    if (c->persistent_pre_run) return c->persistent_pre_run(*this, args);
  }
  return {};
}

namespace {

std::string JoinQuoted(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text;
}

// The names a, b and c give "--a, --b and --c".
std::string JoinDashed(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += "--" + names[i];
  }
  return text;
}

}  // namespace

vandrel::Error Command::CheckFlagRules() const {
  std::vector<std::string> missing;
  for (Flag* flag : AllFlags()) {
    if (flag->required && !flag->Changed()) missing.push_back(flag->name);
  }
  if (!missing.empty()) {
    // Sorted so that the message does not depend on the order in which flags were registered.
    std::sort(missing.begin(), missing.end());
    return vandrel::NewError("required flag(s) " + JoinQuoted(missing) + " not set");
  }
  for (const auto& group : exclusive_groups_) {
    std::vector<std::string> given;
    for (const std::string& name : group) {
      if (LookupFlag(name)->Changed()) given.push_back(name);
    }
    // One flag of a group, or none, is fine. The first group with two or more ends the check, so
    // later conflicts are not reported with it.
    if (given.size() > 1) return vandrel::NewError("flags " + JoinDashed(given) + " cannot be used together");
  }
  return {};
}

}  // namespace cli
