#pragma once
// The byte stream under a WebSocket connection: plain TCP or TLS. All network operations run on
// one I/O thread of the connection, so that one reading and one writing thread can use a TLS
// session at the same time; the calls below block their caller until their operation is done.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vandrel/error.hpp"
#include "ws/url.hpp"

namespace ws {

class Transport {
 public:
  virtual ~Transport() = default;

  struct ReadResult {
    size_t n = 0;
    vandrel::Error err;  // EndOfStream() when the peer ended the connection
  };
  virtual ReadResult ReadSome(char* buffer, size_t size) = 0;
  virtual vandrel::Error WriteAll(std::string_view bytes) = 0;
  // Ends the network connection at once; operations waiting or still to come fail. Idempotent.
  virtual void Close() = 0;
};

struct DialResult {
  std::unique_ptr<Transport> transport;
  std::string leftover;  // bytes the server sent after its handshake answer
  vandrel::Error err;
};

// Connects to `url` (through the proxy the environment names), with TLS for "wss", and performs
// the opening handshake with `request`; `check` inspects the answer head and returns its error.
DialResult Dial(const URL& url, const std::string& request,
                const std::function<vandrel::Error(const std::string& head)>& check);

}  // namespace ws
