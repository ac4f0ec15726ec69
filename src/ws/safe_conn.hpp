#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/error.hpp"
#include "ws/conn.hpp"
#include "ws/url.hpp"

namespace ws {

// A connection that any number of tasks may write to at once; the one reader calls
// Conn->ReadMessage() directly.
class SafeConn {
 public:
  explicit SafeConn(std::shared_ptr<ws::Conn> conn) : Conn(std::move(conn)), mu(Conn->WriteMutex()) {}

  // Sends `data` as one whole message of `type` (1 text, 2 binary, 8 close).
  vandrel::Error Write(int type, std::string_view data);
  // Sends `data` as messages of `type` of at most `most` bytes each, in order, in one write.
  vandrel::Error WriteInParts(int type, std::string_view data, size_t most);

  std::shared_ptr<ws::Conn> Conn;
  std::mutex& mu;
};

struct RoundTripResult {
  std::shared_ptr<SafeConn> conn;  // none on failure
  // Ends the network connection at once, without a closing handshake; later writes fail.
  std::function<void()> close;
  vandrel::Error err;
};

// Opens a stream to `url`, through the proxy that a REST request to its origin would take.
RoundTripResult RoundTrip(const URL& url);

}  // namespace ws
