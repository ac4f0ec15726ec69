#include "utils/exit.hpp"

#include <unistd.h>

#include "message/output.hpp"
#include "tty/console.hpp"

namespace utils {

void Exit(int status) {
  // What the flush still writes is UTF-8, for the code page the program set.
  const int final = message::FlushAndHold(status);
  tty::RestoreConsole();
  _exit(final);
}

}  // namespace utils
