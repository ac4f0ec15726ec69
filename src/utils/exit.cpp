#include "utils/exit.hpp"

#include <unistd.h>

#include "message/output.hpp"

namespace utils {

void Exit(int status) {
  _exit(message::FlushAndHold(status));
}

}  // namespace utils
