// The C library has close on both sides (Windows's under its POSIX name).
#include <unistd.h>

#include "pipe_ends.hpp"

namespace support {

PipeEnds::~PipeEnds() {
  CloseRead();
  CloseWrite();
}

void PipeEnds::CloseRead() {
  if (read_ >= 0) ::close(read_);
  read_ = -1;
}

void PipeEnds::CloseWrite() {
  if (write_ >= 0) ::close(write_);
  write_ = -1;
}

}  // namespace support
