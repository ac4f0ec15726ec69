#pragma once
// The shell scripts that "completion <shell>" prints. Each one sends the words before the cursor and
// the word under it to the "__complete" request and reads its answer: candidates, one a line, with
// an optional tab and description, then ":<directive>".

#include <string>
#include <vector>

namespace cli {

struct ShellScript {
  std::string shell;
  std::string (*howToLoad)(const std::string& program);
  std::string (*script)(const std::string& program);
};

const std::vector<ShellScript>& ShellScripts();

}  // namespace cli
