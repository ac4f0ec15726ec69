#pragma once
// The local TCP listener of local-connect and its accepted connections.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/result.hpp"
#include "base/socket.hpp"

namespace stream {

struct Listener {
  vandrel::Socket fd = vandrel::kNoSocket;
  std::string ip;  // the address it is bound to, in text form
  int port = 0;    // the port it is bound to (the system's choice for 0)
};

// Listens on `address`:`port` over TCP.
vandrel::Result<Listener> createDeviceListener(const std::string& address, int port);

class LocalConn;

struct AcceptResult {
  std::shared_ptr<LocalConn> conn;
  int clientPort = 0;  // the client's TCP port
  vandrel::Error err;
  // The process had no descriptor left for the connection: it was taken with the spare one and
  // closed at once (`closedOne`), or none could be taken at all.
  bool outOfDescriptors = false;
  bool closedOne = false;
};

// One descriptor held back for the moment the process has no other, so that a connection it
// cannot serve is still taken from the backlog and closed, rather than left waiting unanswered.
// Windows has no per-process limit of sockets to reserve against: there it holds nothing.
class SpareDescriptor {
 public:
  SpareDescriptor();
  ~SpareDescriptor();
  SpareDescriptor(const SpareDescriptor&) = delete;
  SpareDescriptor& operator=(const SpareDescriptor&) = delete;

  // Gives the descriptor up while `use` runs, then takes it back.
  template <typename Use>
  void Lend(Use use) {
    Give();
    use();
    Take();
  }

 private:
  void Give();
  void Take();
  int fd_ = -1;
};

// Waits for the next connection on `listener`; `spare` serves when descriptors run out.
AcceptResult Accept(const Listener& listener, SpareDescriptor& spare);

// How many more descriptors the process may open, as far as it can tell; 0 when it cannot tell
// (which is itself a sign that there are none). On Windows, which sets no such limit, a number
// larger than any use.
int FreeDescriptors();

// Wakes the task waiting in Accept, or the next one to call it: the listener is done, as the
// caller's own state must tell it.
void StopAccepting(const Listener& listener);

// One accepted connection, shared by the tasks that serve it. Close() ends it for every task at
// once; the descriptor itself is given back only when the last task lets go, so that no task
// ever reaches a socket that has since been opened under the same number.
class LocalConn {
 public:
  explicit LocalConn(vandrel::Socket fd) : fd_(fd) {}
  ~LocalConn();
  LocalConn(const LocalConn&) = delete;
  LocalConn& operator=(const LocalConn&) = delete;

  struct ReadResult {
    size_t n = 0;
    bool eof = false;
    vandrel::Error err;
  };
  ReadResult Read(char* buffer, size_t size);
  vandrel::Error Write(std::string_view bytes);
  void Close();

 private:
  vandrel::Socket fd_;
  std::mutex mu_;
  bool closed_ = false;
};

}  // namespace stream
