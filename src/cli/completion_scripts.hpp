#pragma once
// The shell scripts that "completion <shell>" prints. Each one sends the words before the cursor and
// the word under it, with the shell's quotes taken off, to the "__complete" request and reads its
// answer: candidates, one a line, with an optional tab and description, then ":<directive>". A
// candidate goes onto the command line quoted for the shell as one word, inside the quote that the
// word under the cursor opened, if any.

#include <string>
#include <vector>

namespace cli {

struct ShellScript {
  std::string shell;
  // The help text on loading the script, and the script, for a program of this name.
  std::string HowToLoad(const std::string& program) const;
  std::string Script(const std::string& program) const;

  const char* loadNow;     // the commands, with @PROG@ for the program's name
  const char* loadAlways;
  const char* script;
};

const std::vector<ShellScript>& ShellScripts();

}  // namespace cli
