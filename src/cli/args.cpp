/*
 * Checks a command's positional words by their number or by the first of them: an empty error
 * accepts the line, any other says what was refused. For a root that has subcommands, DefaultArgs
 * adds near matches from Suggestions, which measures closeness with EditDistance.
 */
#include "cli/args.hpp"

#include <algorithm>

#include "cli/command.hpp"

namespace cli {

namespace {

// Levenshtein distance, kept in one row instead of a whole table: after pass i, row[j] is the cost
// of turning the first i bytes of `a` into the first j of `b`. From "ab" to "b" the row goes 0 1,
// then 1 1, then 2 1, so the result is 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because it is the diagonal of the next column.
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Names of visible subcommands close to a mistyped word, for the "unknown command" message.
std::string Suggestions(const Command& command, const std::string& word) {
  std::string text;
  for (const Command* child : command.VisibleCommands()) {
    std::string name = child->Name();
    // A prefix counts at any distance: "st" suggests "status", four letters away.
    if (EditDistance(word, name) <= 2 || name.rfind(word, 0) == 0) text += "\t" + name + "\n";
  }
  return text.empty() ? "" : "\n\nDid you mean this?\n" + text;
}

std::string Count(size_t n) { return std::to_string(n); }

}  // namespace

vandrel::Error DefaultArgs(const Command& command, const std::vector<std::string>& args) {
  if (command.Parent() != nullptr || command.Commands().empty() || args.empty()) return {};
  return vandrel::NewError("unknown command \"" + args[0] + "\" for \"" + command.CommandPath() + "\"" +
                           Suggestions(command, args[0]));
}

vandrel::Error ArbitraryArgs(const Command&, const std::vector<std::string>&) { return {}; }

vandrel::Error NoArgs(const Command& command, const std::vector<std::string>& args) {
  if (args.empty()) return {};
  return vandrel::NewError("unknown command \"" + args[0] + "\" for \"" + command.CommandPath() + "\"");
}

vandrel::Error ExactArgs::operator()(const Command&, const std::vector<std::string>& args) const {
  if (args.size() == n) return {};
  return vandrel::NewError("accepts " + Count(n) + " arg(s), received " + Count(args.size()));
}

vandrel::Error MinimumNArgs::operator()(const Command&, const std::vector<std::string>& args) const {
  if (args.size() >= n) return {};
  return vandrel::NewError("requires at least " + Count(n) + " arg(s), only received " + Count(args.size()));
}

vandrel::Error RangeArgs::operator()(const Command&, const std::vector<std::string>& args) const {
  // Both ends are included: with min 1 and max 2, one or two words pass and three do not.
  if (args.size() >= min && args.size() <= max) return {};
  return vandrel::NewError("accepts between " + Count(min) + " and " + Count(max) + " arg(s), received " +
                           Count(args.size()));
}

}  // namespace cli
