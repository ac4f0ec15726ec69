/*
 * Makes the pipe and moves bytes through it with plain descriptor calls, using poll to bound a
 * read in time.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "pipe_ends.hpp"

namespace support {

PipeEnds::PipeEnds() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  read_ = ends[0];
  write_ = ends[1];
}

bool PipeEnds::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(write_, bytes.data(), bytes.size());
    // A signal before any byte moved is no failure, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> PipeEnds::ReadWithin(std::chrono::milliseconds timeout) {
  if (read_ < 0) return "";
  pollfd fd{read_, POLLIN, 0};
  // poll also reports a hang-up, so a closed write end leads to a read of 0 bytes and "", not to
  // nullopt.
  if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  char chunk[65536];
  const ssize_t n = ::read(read_, chunk, sizeof chunk);
  return n > 0 ? std::string(chunk, static_cast<std::size_t>(n)) : "";
}

std::string PipeEnds::Drain() {
  // While this process holds a write end, the read below would never see the end of the pipe.
  CloseWrite();
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(read_, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  return text;
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace support
