/*
 * Turns command-line words into flag values and positional words. ParseLine walks the words once
 * and sends those with a dash to ParseLong or ParseShort, which find the flag in the scope and
 * store its value at once through SetFlag. They share the index `i` with the loop, so a value
 * taken from the next word is not read again. TakesNextWord and FirstPlainWord apply similar rules
 * without setting a flag, to locate a subcommand's name.
 */
#include "cli/parser.hpp"

namespace cli {

// The first set with the name wins, so a command's own flag hides an inherited one of the same
// name. FlagSet::Add refuses duplicates only within one set.
Flag* FlagScope::Lookup(std::string_view name) const {
  for (const FlagSet* set : sets_) {
    if (Flag* flag = set->Lookup(name)) return flag;
  }
  return nullptr;
}

Flag* FlagScope::LookupShorthand(char letter) const {
  for (const FlagSet* set : sets_) {
    if (Flag* flag = set->LookupShorthand(letter)) return flag;
  }
  return nullptr;
}

std::string FlagNames(const Flag& flag) {
  if (flag.shorthand.empty()) return "--" + flag.name;
  return "-" + flag.shorthand + ", --" + flag.name;
}

namespace {

// Adds the word and the flag's names to the value's own complaint, as in: invalid argument "maybe"
// for "--debug" flag: not a boolean.
vandrel::Error SetFlag(Flag& flag, const std::string& word) {
  vandrel::Error err = flag.Set(word);
  if (!err) return {};
  return vandrel::Wrap("invalid argument \"" + word + "\" for \"" + FlagNames(flag) + "\" flag: " + err.Message(),
                       err);
}

// One "--name", "--name=value" or "--name value"; `i` moves past a value taken from the next word.
vandrel::Error ParseLong(const FlagScope& scope, const std::vector<std::string>& words, size_t& i) {
  const std::string& word = words[i];
  std::string body = word.substr(2);
  size_t eq = body.find('=');
  // Only the first '=' splits, so "--env=A=B" gives the name "env" and the value "A=B". Without
  // one, `eq` is npos and the whole body is the name.
  std::string name = body.substr(0, eq);
  if (name.empty() || name[0] == '-' || name[0] == '=') return vandrel::NewError("bad flag syntax: " + word);
  Flag* flag = scope.Lookup(name);
  if (flag == nullptr) return vandrel::NewError("unknown flag: --" + name);
  if (eq != std::string::npos) return SetFlag(*flag, body.substr(eq + 1));
  // A boolean never reaches for the next word: in "--debug false" the "false" is left as a
  // positional word.
  if (flag->value().IsBool()) return SetFlag(*flag, "true");
  if (i + 1 >= words.size()) return vandrel::NewError("flag needs an argument: --" + name);
  // The next word is taken as it stands, even when it starts with a dash.
  return SetFlag(*flag, words[++i]);
}

// One "-abc" group: booleans may be combined, and the first flag that takes a value takes the
// rest of the group ("-ojson", "-o=json") or else the next word.
vandrel::Error ParseShort(const FlagScope& scope, const std::vector<std::string>& words, size_t& i) {
  const std::string& word = words[i];
  for (size_t at = 1; at < word.size(); ++at) {
    char letter = word[at];
    Flag* flag = scope.LookupShorthand(letter);
    if (flag == nullptr) {
      return vandrel::NewError(std::string("unknown shorthand flag: '") + letter + "' in " + word);
    }
    std::string rest = word.substr(at + 1);
    if (flag->value().IsBool()) {
      // Letters before this one are already set: for booleans a and b, "-ab=false" makes a true
      // and b false.
      if (!rest.empty() && rest[0] == '=') return SetFlag(*flag, rest.substr(1));
      if (vandrel::Error err = SetFlag(*flag, "true")) return err;
      continue;
    }
    // Just one '=' is dropped, so "-o==x" stores "=x".
    if (!rest.empty()) return SetFlag(*flag, rest[0] == '=' ? rest.substr(1) : rest);
    if (i + 1 >= words.size()) {
      return vandrel::NewError(std::string("flag needs an argument: '") + letter + "' in -" + letter);
    }
    return SetFlag(*flag, words[++i]);
  }
  return {};
}

}  // namespace

ParsedLine ParseLine(const FlagScope& scope, const std::vector<std::string>& words) {
  ParsedLine line;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      // Counted before the remaining words are appended: "a -- b c" gives 1, with three positional
      // words in the end.
      line.args_len_at_dash = static_cast<int>(line.positional.size());
      line.positional.insert(line.positional.end(), words.begin() + static_cast<long>(i) + 1, words.end());
      break;
    }
    // A lone "-" and an empty word are positional. The length test also makes reading word[1]
    // valid below.
    if (word.size() < 2 || word[0] != '-') {
      line.positional.push_back(word);
      continue;
    }
    line.error = word[1] == '-' ? ParseLong(scope, words, i) : ParseShort(scope, words, i);
    // Flags set before the error keep their new values.
    if (line.error) break;
  }
  return line;
}

bool TakesNextWord(const FlagScope& scope, const std::string& word) {
  if (word.size() < 2 || word[0] != '-' || word == "--" || word.find('=') != std::string::npos) return false;
  if (word[1] == '-') {
    Flag* flag = scope.Lookup(std::string_view(word).substr(2));
    return flag == nullptr || !flag->value().IsBool();
  }
  if (word.size() != 2) return false;  // "-ojson" carries its value, "-ab" are booleans
  Flag* flag = scope.LookupShorthand(word[1]);
  return flag == nullptr || !flag->value().IsBool();
}

// Steps over each flag together with its value: in "--output json add", where --output takes a
// value, it goes from 0 to 2 and returns 2.
size_t FirstPlainWord(const FlagScope& scope, const std::vector<std::string>& words) {
  size_t at = 0;
  while (at < words.size() && words[at] != "--" && words[at].size() > 1 && words[at][0] == '-') {
    at += TakesNextWord(scope, words[at]) ? 2 : 1;
  }
  // A value-taking flag at the very end pushes `at` one past the size; this brings it back to
  // words.size().
  return at < words.size() && words[at] != "--" ? at : words.size();
}

}  // namespace cli
