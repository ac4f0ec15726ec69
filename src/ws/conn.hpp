#pragma once
// One WebSocket connection of the client. One task reads messages; writers hold WriteMutex()
// for each whole message. The reader's own replies (pong to a ping, close to a close) take the
// same lock, so no frame ever lands inside another.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "ws/transport.hpp"

namespace ws {

enum MessageType : int {
  TextMessage = 1,
  BinaryMessage = 2,
  CloseMessage = 8,
  PingMessage = 9,
  PongMessage = 10,
};

// The most one message may hold; a peer cannot make a connection keep more.
constexpr size_t kMaxMessage = 64 * 1024 * 1024;

struct ReadResult {
  int type = 0;
  std::string data;
  vandrel::Error err;  // CloseError, EndOfStream(), ErrClosed() or a protocol or network error
};

// The payload of a close message: the code big-endian, then the reason.
std::string FormatCloseMessage(int code, const std::string& reason);

class Conn {
 public:
  Conn(std::unique_ptr<Transport> transport, std::string leftover);

  // The next whole data message (fragments joined); control messages are handled on the way. A
  // message larger than kMaxMessage closes the stream with status 1009.
  ReadResult ReadMessage();
  // The same into `into`, whose buffer a loop of reads keeps.
  void ReadMessage(ReadResult& into);
  // Whether the next data message already lies whole in what was received, in one frame, so that
  // ReadMessage gives it without waiting for the network. The reader's own.
  bool MessageBuffered() const;
  // Sends `data` as one message of `type`; the caller holds WriteMutex(). After a close message
  // has been sent, or after CloseNetwork, it fails without touching the network.
  vandrel::Error WriteMessageLocked(int type, std::string_view data);
  // Sends `data` as consecutive messages of `type` of at most `most` bytes each, all in one write
  // to the network; the caller holds WriteMutex().
  vandrel::Error WriteMessagesLocked(int type, std::string_view data, size_t most);
  std::mutex& WriteMutex() { return write_mu_; }
  // Drops the network connection without a closing handshake; the socket object stays, closed,
  // for as long as anyone holds this connection.
  void CloseNetwork();

 private:
  vandrel::Error Fill(size_t need);
  vandrel::Error ReadPayload(size_t headerSize, size_t length, std::string& into);
  vandrel::Error Fail(int code, const std::string& why);

  std::unique_ptr<Transport> transport_;
  // The reader's: received bytes not yet parsed lie in in_[begin_, end_).
  std::vector<char> in_;
  size_t begin_ = 0;
  size_t end_ = 0;
  std::mutex write_mu_;
  // Guarded by write_mu_: the frames being sent, and masking keys drawn ahead in one go.
  std::vector<char> out_;
  unsigned char keys_[4096];
  size_t nextKey_ = sizeof keys_;
  bool close_sent_ = false;
  std::atomic<bool> closed_{false};
  vandrel::Error read_err_;  // the reader's, once it failed
};

}  // namespace ws
