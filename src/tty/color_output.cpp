/*
 * Settles whether output may be coloured, stopping at the first refusal, so the console is asked
 * about colour codes last.
 */
#include "tty/color_output.hpp"

#include <cstdlib>
#include <cstring>

#include "tty/console.hpp"

namespace tty {

bool AllowsColorOutput(int fd) {
  if (!IsTerminal(fd)) return false;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
  if (std::getenv("NO_COLOR") != nullptr) return false;
  return UnderstandsColorCodes();
}

}  // namespace tty
