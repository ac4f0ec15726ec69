#include "utils/exit.hpp"

#include <unistd.h>

#include "message/output.hpp"

namespace utils {

void Exit(int status) {
  message::FlushAndHold();
  _exit(status);
}

}  // namespace utils
