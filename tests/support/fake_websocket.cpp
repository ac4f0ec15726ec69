/*
 * Plays the server side of WebSocket connections, with a behaviour set per path. Take picks the
 * behaviour, opens a log entry, completes the handshake and runs the script on the calling thread
 * until it returns. The session's reads put what the client did into the log through Update, which
 * wakes tests blocked in WaitFor. The mu_ of FakeWebSocket guards tables and logs, while each
 * session's write_mu keeps the frames of different threads from mixing.
 */
#include "fake_websocket.hpp"

#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <stdexcept>

#include "upgrade.hpp"
#include "ws/handshake.hpp"

namespace support {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// `ws` and `socket` refer to the same connection, one for framed messages and one for raw bytes.
// Both are references, so the upgrade's socket must outlive the session.
struct WsSession::Impl {
  websocket::stream<tcp::socket&> ws;
  tcp::socket& socket;
  RecordedRequest handshake;
  std::mutex write_mu;
};

void FakeWebSocket::Stream(const std::string& path, WsScript script) {
  std::lock_guard<std::mutex> lock(mu_);
  scripts_[path] = std::move(script);
}

void FakeWebSocket::WrongAccept(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  wrongAccept_[path] = true;
}

void FakeWebSocket::Silent(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  silent_[path] = true;
}

bool FakeWebSocket::Serves(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mu_);
  return scripts_.count(path) > 0 || wrongAccept_.count(path) > 0 || silent_.count(path) > 0;
}

std::vector<WsLog> FakeWebSocket::Logs() const {
  std::lock_guard<std::mutex> lock(mu_);
  return logs_;
}

// Also waits for a session that has not begun yet. `ready` runs with mu_ held, so it must not call
// a method that locks; false means the timeout passed.
bool FakeWebSocket::WaitFor(size_t index, const std::function<bool(const WsLog&)>& ready,
                            std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mu_);
  return changed_.wait_for(lock, timeout, [&] { return index < logs_.size() && ready(logs_[index]); });
}

WsLog FakeWebSocket::WaitForEnd(size_t index, std::chrono::milliseconds timeout) const {
  if (!WaitFor(index, [](const WsLog& log) { return log.ended; }, timeout)) {
    throw std::runtime_error("websocket session " + std::to_string(index) + " did not end in time");
  }
  std::lock_guard<std::mutex> lock(mu_);
  return logs_[index];
}

// The caller must not hold mu_. Waiters are woken after the lock is released, so they can take it
// at once.
void FakeWebSocket::Update(size_t index, const std::function<void(WsLog&)>& change) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    change(logs_[index]);
  }
  changed_.notify_all();
}

// False means the path is not served here; true means the connection has been dealt with. When
// several behaviours are set for a path, silence wins over the wrong accept, and that over the
// script.
bool FakeWebSocket::Take(const RecordedRequest& request, Upgrade& upgrade) {
  WsScript script;
  bool wrong = false;
  bool silent = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = scripts_.find(request.path);
    wrong = wrongAccept_.count(request.path) > 0;
    silent = silent_.count(request.path) > 0;
    if (it == scripts_.end() && !wrong && !silent) return false;
    if (it != scripts_.end()) script = it->second;
  }
  // The handshake gets no answer; whatever the client sends is dropped until it goes away.
  if (silent) {
    char byte;
    boost::system::error_code ec;
    while (!ec) upgrade.socket.read_some(boost::asio::buffer(&byte, 1), ec);
    return true;
  }
  if (wrong) {
    // The accept value is made from another key, so a client that compares it with its own must
    // refuse the connection.
    const std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " + ws::AcceptFor("not the client's key") + "\r\n\r\n";
    boost::system::error_code ec;
    boost::asio::write(upgrade.socket, boost::asio::buffer(answer), ec);
    return true;
  }
  size_t index;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Read under the same lock as the push, so the index stays with this session. Silent and
    // wrong-accept connections get no entry and do not shift the numbering.
    index = logs_.size();
    logs_.push_back(WsLog{request, {}, {}, std::nullopt, "", {}, false, "", false});
  }
  changed_.notify_all();
  WsSession::Impl impl{websocket::stream<tcp::socket&>(upgrade.socket), upgrade.socket, request, {}};
  // The library calls this from within a read, so a pong reaches the log only while the script is
  // reading.
  impl.ws.control_callback([this, index](websocket::frame_type kind, beast::string_view payload) {
    if (kind == websocket::frame_type::pong) {
      Update(index, [&](WsLog& log) { log.pongs.emplace_back(payload); });
    }
  });
  boost::system::error_code ec;
  impl.ws.accept(upgrade.request, ec);
  if (ec) {
    Update(index, [&](WsLog& log) {
      log.failure = "accept: " + ec.message();
      // Set here as well, or WaitForEnd would run into its timeout after a failed handshake.
      log.ended = true;
    });
    return true;
  }
  WsSession session(*this, index, impl);
  script(session);
  // Means that the script has returned, which can be later than the client's close.
  Update(index, [](WsLog& log) { log.ended = true; });
  return true;
}

// Blocks for the next whole message; no value means the connection has ended, and the log says
// how.
std::optional<WsMessage> WsSession::Read() {
  beast::flat_buffer buffer;
  boost::system::error_code ec;
  impl_.ws.read(buffer, ec);
  // Taken before the log is touched, so waiting for its lock does not change the time.
  const Clock::time_point now = Clock::now();
  if (!ec) {
    WsMessage message{impl_.ws.got_text() ? 1 : 2, beast::buffers_to_string(buffer.data()), now};
    if (owner_.logMessages_) owner_.Update(index_, [&](WsLog& log) { log.messages.push_back(message); });
    return message;
  }
  owner_.Update(index_, [&](WsLog& log) {
    // A client that fails the connection closes its socket right after its close message, so the
    // library's answer to that message may meet a closed socket: the message still arrived.
    if (ec == websocket::error::closed || impl_.ws.reason().code != websocket::close_code::none) {
      log.closeCode = impl_.ws.reason().code;
      log.closeReason = std::string(impl_.ws.reason().reason.data(), impl_.ws.reason().reason.size());
      log.closeAt = now;
    } else if (ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset) {
      log.droppedWithoutClose = true;
    } else if (log.failure.empty()) {
      log.failure = ec.message();
    }
  });
  return std::nullopt;
}

// Opcode 1 sends text and any other value binary. A failed write is not reported to the script.
void WsSession::Send(int opcode, const std::string& payload) {
  std::lock_guard<std::mutex> lock(impl_.write_mu);
  // The text mode is a setting of the stream, so it needs the same lock as the write that relies
  // on it.
  impl_.ws.text(opcode == 1);
  boost::system::error_code ec;
  impl_.ws.write(boost::asio::buffer(payload), ec);
}

void WsSession::SendFragments(int opcode, const std::vector<std::string>& parts) {
  std::lock_guard<std::mutex> lock(impl_.write_mu);
  impl_.ws.text(opcode == 1);
  boost::system::error_code ec;
  // Only the last part carries the final flag: "a", "b" go out as two frames of one message. The
  // lock spans the loop, so no other message gets in between.
  for (size_t i = 0; i < parts.size() && !ec; ++i) {
    impl_.ws.write_some(i + 1 == parts.size(), boost::asio::buffer(parts[i]), ec);
  }
}

void WsSession::Ping(const std::string& payload) {
  std::lock_guard<std::mutex> lock(impl_.write_mu);
  boost::system::error_code ec;
  impl_.ws.ping(websocket::ping_data(payload.c_str()), ec);
}

// Waits for the client's own close message, with write_mu held meanwhile.
void WsSession::Close(int code, const std::string& reason) {
  std::lock_guard<std::mutex> lock(impl_.write_mu);
  boost::system::error_code ec;
  impl_.ws.close(websocket::close_reason(static_cast<websocket::close_code>(code), reason), ec);
}

void WsSession::SendClose(int code, const std::string& reason) {
  // Written by hand: the library's close waits for the answer on this thread, and another thread
  // may be reading.
  std::string frame = {static_cast<char>(0x88), static_cast<char>(2 + reason.size()),
                       static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  frame += reason;
  std::lock_guard<std::mutex> lock(impl_.write_mu);
  boost::system::error_code ec;
  boost::asio::write(impl_.socket, boost::asio::buffer(frame), ec);
}

// Bypasses the framing, so a test can send frames the library would not produce; false means the
// write failed.
bool WsSession::SendRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(impl_.write_mu);
  boost::system::error_code ec;
  boost::asio::write(impl_.socket, boost::asio::buffer(bytes), ec);
  return !ec;
}

// Takes no lock, so it can also cut short a write that another thread is stuck in.
void WsSession::Abort() {
  boost::system::error_code ec;
  impl_.socket.shutdown(tcp::socket::shutdown_both, ec);
}

// Reads past the library, so the client's pings and close message get no answer; returns when the
// connection ends.
void WsSession::Ignore() {
  char buffer[4096];
  boost::system::error_code ec;
  while (!ec) impl_.socket.read_some(boost::asio::buffer(buffer), ec);
}

const RecordedRequest& WsSession::Handshake() const { return impl_.handshake; }

}  // namespace support
