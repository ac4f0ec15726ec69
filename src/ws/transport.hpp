#pragma once
// The byte stream under a WebSocket connection: plain TCP or TLS. Every call runs on its caller's
// own thread: one task reads while writers, one at a time under the connection's write lock,
// write; Close() from any task wakes both.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/result.hpp"
#include "ws/socket_io.hpp"
#include "ws/url.hpp"

namespace ws {

class Transport {
 public:
  virtual ~Transport() = default;

  // The count of bytes read; the error EndOfStream() when the peer ended the connection.
  virtual vandrel::Result<size_t> ReadSome(char* buffer, size_t size, Deadline deadline = kNoDeadline) = 0;
  // Writes `head` and then `body` with one gather write.
  virtual vandrel::Error Write(std::string_view head, std::string_view body, Deadline deadline = kNoDeadline) = 0;
  // Ends the network connection at once; operations waiting or still to come fail. Idempotent.
  virtual void Close() = 0;
};

struct DialResult {
  std::unique_ptr<Transport> transport;
  std::string leftover;  // bytes the server sent after its handshake answer
  vandrel::Error err;
};

// Connects to `url` as the REST client would connect to the same origin with "http" for "ws"
// and "https" for "wss" (the same proxy, exceptions and trusted certificates; vandrel/curl_rules.hpp),
// with TLS for "wss", and performs the opening handshake with `request`; `check` inspects the
// answer head and returns its error. The connection and the answer each have version::StreamHandshakeLimit().
DialResult Dial(const URL& url, const std::string& request,
                const std::function<vandrel::Error(const std::string& head)>& check);

}  // namespace ws
