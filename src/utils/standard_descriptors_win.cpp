#include <fcntl.h>
#include <io.h>

#include "utils/standard_descriptors.hpp"

namespace utils {

// A descriptor without a handle behind it (-1), or one the C library never set up for a process
// started without its standard handles (-2), is free.
void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) >= 0) continue;
    // The lower descriptors are open, so this one is the lowest free.
    _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
  }
}

}  // namespace utils
