#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/socket.hpp"

namespace vandrel {

void StartSockets() {}

Socket OpenSocket(int family, int type, int protocol) { return ::socket(family, type | SOCK_CLOEXEC, protocol); }

Socket AcceptSocket(Socket listener, sockaddr* peer, socklen_t* size) {
  return ::accept4(listener, peer, size, SOCK_CLOEXEC);
}

void CloseSocket(Socket socket) { ::close(socket); }

void ShutdownSocket(Socket socket) { ::shutdown(socket, SHUT_RDWR); }

void EndSending(Socket socket) { ::shutdown(socket, SHUT_WR); }

// Linux wakes a blocked accept when its listener is shut down, and the number stays taken.
void StopListening(Socket listener) { ::shutdown(listener, SHUT_RDWR); }

// A port whose last connections linger in TIME_WAIT can be listened on again at once; a port
// another socket listens on still cannot.
void ClaimPort(Socket listener) {
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void SetNoDelay(Socket socket) {
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int LastSocketError() { return errno; }

bool WouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }

bool Interrupted(int code) { return code == EINTR; }

bool OutOfSockets(int code) { return code == EMFILE || code == ENFILE; }

int PollSockets(pollfd* sockets, std::size_t count, int timeoutMs) {
  return ::poll(sockets, static_cast<nfds_t>(count), timeoutMs);
}

}  // namespace vandrel
