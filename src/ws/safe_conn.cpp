/*
 * Serialises writers on the connection's own mutex and opens new streams. RoundTrip dials, has the
 * answer checked, and wraps the transport in a connection.
 */
#include "ws/safe_conn.hpp"

#include "ws/handshake.hpp"
#include "ws/transport.hpp"

namespace ws {

vandrel::Error SafeConn::Write(int type, std::string_view data) {
  std::lock_guard<std::mutex> lock(mu);
  return Conn->WriteMessageLocked(type, data);
}

vandrel::Error SafeConn::WriteInParts(int type, std::string_view data, size_t most) {
  std::lock_guard<std::mutex> lock(mu);
  return Conn->WriteMessagesLocked(type, data, most);
}

RoundTripResult RoundTrip(const URL& url) {
  const std::string key = NewKey();
  // Request and check must share one key, since the expected accept value derives from it.
  DialResult dialed = Dial(url, UpgradeRequest(url, key),
                           [&key](const std::string& head) { return CheckUpgradeAnswer(head, key); });
  if (dialed.err) return {nullptr, {}, dialed.err};
  auto conn = std::make_shared<SafeConn>(std::make_shared<ws::Conn>(std::move(dialed.transport), std::move(dialed.leftover)));
  std::shared_ptr<ws::Conn> raw = conn->Conn;
  // The callback holds its own reference, so it stays usable after the caller drops `conn`.
  return {conn, [raw] { raw->CloseNetwork(); }, {}};
}

}  // namespace ws
