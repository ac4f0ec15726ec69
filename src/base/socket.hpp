#pragma once
// The TCP sockets of the streams (local-connect's listener, the waits under a WebSocket) and of
// the tests' loopback servers, on both systems. Shared code calls the BSD names both systems have
// (bind, listen, connect, recv, send, getaddrinfo, getsockname, setsockopt, inet_ntop) on a
// Socket; what differs between them is here. A failed call's text is vandrel::SystemError's
// (base/system_error.hpp), which reads the socket error on both.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#endif

#include <cstddef>

namespace vandrel {

#ifdef _WIN32
using Socket = SOCKET;
inline constexpr Socket kNoSocket = INVALID_SOCKET;
// A peer that went away fails a send with an error: Windows raises no signal for it.
inline constexpr int kSendFlags = 0;
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
// A peer that went away fails a send with EPIPE instead of ending the process with SIGPIPE.
inline constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

// Readies the system's sockets for this process, once, before its first name lookup or socket
// (Winsock's start-up; nothing on POSIX systems). OpenSocket does it itself.
void StartSockets();

// A new socket that no child process inherits; kNoSocket on failure.
Socket OpenSocket(int family, int type, int protocol);
// The next connection on `listener`, not inherited either; kNoSocket on failure.
Socket AcceptSocket(Socket listener, sockaddr* peer, socklen_t* size);
void CloseSocket(Socket socket);
// Ends the connection both ways: the peer reads its end, and the calls blocked on it here return.
// The socket itself stays open until CloseSocket, so that its number is not reused meanwhile.
void ShutdownSocket(Socket socket);
// Ends what this side sends (the peer reads its end) and goes on reading.
void EndSending(Socket socket);
// Wakes the task blocked in AcceptSocket on `listener`, or the next one to call it; that task
// tells by a flag of its own that the listener is done (on Windows it may have been handed a
// connection to close).
void StopListening(Socket listener);

// A listener's bind takes its port for itself alone, and may take it again at once after an
// earlier listener of it has ended.
void ClaimPort(Socket listener);
// Small writes (keystrokes, frames) go out at once instead of waiting to be joined.
void SetNoDelay(Socket socket);

// The error of the socket call that failed last on this thread, and what it means.
int LastSocketError();
bool WouldBlock(int code);
bool Interrupted(int code);
// The process, or the system, has no room for another socket.
bool OutOfSockets(int code);

// A buffer's length as recv and send take it on both systems (an int on Windows): a call moves at
// most 1 GiB, and the callers loop anyway.
inline int SocketLength(std::size_t size) { return static_cast<int>(size < (1u << 30) ? size : (1u << 30)); }

// poll(2) over sockets: the count of ready ones, 0 after `timeoutMs` (-1: no limit), -1 on failure.
int PollSockets(pollfd* sockets, std::size_t count, int timeoutMs);

}  // namespace vandrel
