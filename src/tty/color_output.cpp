#include "tty/color_output.hpp"

#include <cstdlib>
#include <cstring>

namespace tty {

bool AllowsColorOutput(int fd) {
  if (!isatty(fd)) return false;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
  if (std::getenv("NO_COLOR") != nullptr) return false;
  const char* session = std::getenv("WT_SESSION");
  return session != nullptr && *session != '\0';
}

}  // namespace tty
