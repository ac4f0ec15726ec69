#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include "base/descriptor_io.hpp"
#include "base/system_error.hpp"

namespace vandrel {

// The pipe is never read: one byte keeps it readable for good.
struct WakeSignal::State {
  int pipe[2] = {-1, -1};
};

WakeSignal::WakeSignal() : state_(std::make_unique<State>()) {
  if (::pipe2(state_->pipe, O_CLOEXEC | O_NONBLOCK) != 0) state_->pipe[0] = state_->pipe[1] = -1;
}

WakeSignal::~WakeSignal() {
  for (int fd : state_->pipe) {
    if (fd >= 0) ::close(fd);
  }
}

void WakeSignal::Set() {
  if (state_->pipe[1] < 0) return;
  char byte = 1;
  // A full pipe is readable already, so a failed write changes nothing.
  [[maybe_unused]] auto written = ::write(state_->pipe[1], &byte, 1);
}

namespace {

// Waits until `fd` is ready for `events` (or at its end, or failed: the call that follows tells
// which) or `wake` is set. poll skips a negative descriptor, so without its wake pipe the call
// still goes on.
IoResult::Status WaitReady(int fd, short events, WakeSignal& wake, Error& err) {
  for (;;) {
    pollfd fds[2] = {{wake.Native().pipe[0], POLLIN, 0}, {fd, events, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      err = SystemError("poll");
      return IoResult::Status::Failed;
    }
    return fds[0].revents != 0 ? IoResult::Status::Woken : IoResult::Status::Done;
  }
}

}  // namespace

IoResult ReadUnlessWoken(int fd, char* buffer, std::size_t size, WakeSignal& wake) {
  for (;;) {
    IoResult out{IoResult::Status::Done, 0, Error()};
    out.status = WaitReady(fd, POLLIN, wake, out.err);
    if (out.status != IoResult::Status::Done) return out;
    const ssize_t n = ::read(fd, buffer, size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return {IoResult::Status::Failed, 0, SystemError("read")};
    }
    if (n == 0) return {IoResult::Status::End, 0, Error()};
    return {IoResult::Status::Done, static_cast<std::size_t>(n), Error()};
  }
}

IoResult WriteUnlessWoken(int fd, const char* data, std::size_t size, WakeSignal& wake) {
  for (;;) {
    IoResult out{IoResult::Status::Done, 0, Error()};
    out.status = WaitReady(fd, POLLOUT, wake, out.err);
    if (out.status != IoResult::Status::Done) return out;
    // No more than a pipe buffer, which a ready pipe or socket takes without blocking.
    const ssize_t n = ::write(fd, data, std::min<std::size_t>(size, PIPE_BUF));
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return {IoResult::Status::Failed, 0, SystemError("write")};
    }
    return {IoResult::Status::Done, static_cast<std::size_t>(n), Error()};
  }
}

HangUpWait WaitForHangUp(int fd, WakeSignal& wake, std::chrono::milliseconds timeout) {
  // With no events asked for, poll still reports the hang-up (and a socket's half-close), and
  // the pending bytes stay unread.
  pollfd fds[2] = {{wake.Native().pipe[0], POLLIN, 0}, {fd, POLLRDHUP, 0}};
  const int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
  if (ready > 0 && fds[0].revents != 0) return HangUpWait::Woken;
  if (ready > 0 && fds[1].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) return HangUpWait::HungUp;
  return HangUpWait::TimedOut;
}

Error WriteAll(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError(what);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace vandrel
