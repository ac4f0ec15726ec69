#include <mutex>

#include "base/socket.hpp"

namespace vandrel {

// Once per process, on first use: a program that never touches a socket does not pay for it.
// Winsock counts its start-ups; the process's end cleans up.
void StartSockets() {
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data;
    (void)WSAStartup(MAKEWORD(2, 2), &data);  // a failure shows in the first socket call's error
  });
}

Socket OpenSocket(int family, int type, int protocol) {
  StartSockets();
  // Overlapped, as socket() makes them, so that a blocked call can be cancelled (ShutdownSocket).
  return WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

Socket AcceptSocket(Socket listener, sockaddr* peer, socklen_t* size) {
  const Socket socket = ::accept(listener, peer, size);
  if (socket != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
  return socket;
}

void CloseSocket(Socket socket) { ::closesocket(socket); }

// Windows leaves a call already blocked in recv or send waiting after shutdown: cancelling the
// socket's pending operations makes it return, as POSIX systems do.
void ShutdownSocket(Socket socket) {
  ::shutdown(socket, SD_BOTH);
  CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void EndSending(Socket socket) { ::shutdown(socket, SD_SEND); }

// A listener cannot be shut down on Windows, and closing it would free its number for the next
// socket while its task may still accept on it: a connection of its own wakes the accept instead.
// It waits in the backlog when no task accepts at the moment.
void StopListening(Socket listener) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) return;
  if (address.ss_family == AF_INET6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr)) in6->sin6_addr = in6addr_loopback;
  } else {
    auto* in = reinterpret_cast<sockaddr_in*>(&address);
    if (in->sin_addr.s_addr == htonl(INADDR_ANY)) in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  const Socket wake = OpenSocket(address.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (wake == INVALID_SOCKET) return;
  // A refusal means a full backlog: the accept has connections to take without this one.
  (void)::connect(wake, reinterpret_cast<sockaddr*>(&address), size);
  ::closesocket(wake);
}

// Windows lets a listener bind over TIME_WAIT by default; SO_REUSEADDR there would let another
// socket take a port in use, so the port is claimed exclusively instead.
void ClaimPort(Socket listener) {
  const BOOL on = TRUE;
  ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
}

void SetNoDelay(Socket socket) {
  const BOOL on = TRUE;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

int LastSocketError() { return WSAGetLastError(); }

bool WouldBlock(int code) { return code == WSAEWOULDBLOCK; }

bool Interrupted(int code) { return code == WSAEINTR; }

bool OutOfSockets(int code) { return code == WSAEMFILE || code == WSAENOBUFS; }

int PollSockets(pollfd* sockets, std::size_t count, int timeoutMs) {
  return WSAPoll(sockets, static_cast<ULONG>(count), timeoutMs);
}

}  // namespace vandrel
