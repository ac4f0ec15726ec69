#pragma once
// What a completion function hands back to the completion request: candidates (a candidate may
// carry "\t" and a description; one that starts with `kActiveHelpMarker` is a hint, not a value)
// and a directive that tells the shell script what to do with them.

#include <functional>
#include <string>
#include <vector>

namespace cli {

class Command;

// Bits understood by the shell scripts; Default lets the shell fall back to file names.
struct Directive {
  enum : int {
    Default = 0,
    Error = 1,     // the shell offers nothing
    NoSpace = 2,   // no blank after the chosen candidate
    NoFileComp = 4,
  };
};

inline constexpr const char* kActiveHelpMarker = "_activeHelp_ ";

struct Completions {
  std::vector<std::string> candidates;
  int directive = Directive::Default;
};

// Called with the command being completed, the positional words typed so far and the word under
// the cursor.
using CompletionFunc =
    std::function<Completions(Command& command, const std::vector<std::string>& args, const std::string& toComplete)>;

}  // namespace cli
