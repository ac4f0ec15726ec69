#pragma once
// The flag tokenizer: splits one command's words into flag values and positional words.

#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.hpp"
#include "base/error.hpp"

namespace cli {

// The flags one command accepts: its own first, then those it inherits, nearest first.
class FlagScope {
 public:
  explicit FlagScope(std::vector<const FlagSet*> sets) : sets_(std::move(sets)) {}
  Flag* Lookup(std::string_view name) const;
  Flag* LookupShorthand(char letter) const;

 private:
  std::vector<const FlagSet*> sets_;
};

struct ParsedLine {
  std::vector<std::string> positional;
  // How many positional words came before "--"; -1 when there was none.
  int args_len_at_dash = -1;
  vandrel::Error error;
};

// Flags and positional words may come in any order; everything after "--" is positional. Parsing
// stops at the first refused flag or value.
ParsedLine ParseLine(const FlagScope& scope, const std::vector<std::string>& words);

// Whether `word`, a flag on its own, takes the next word as its value. An unknown flag is taken to
// take one: the command that knows it may lie further along the line.
bool TakesNextWord(const FlagScope& scope, const std::string& word);

// Where the first word that is neither a flag nor a flag's value stands: the word that may name a
// subcommand. words.size() when there is none before the end or "--".
size_t FirstPlainWord(const FlagScope& scope, const std::vector<std::string>& words);

// "-o, --output" or "--debug": how error messages name a flag.
std::string FlagNames(const Flag& flag);

}  // namespace cli
