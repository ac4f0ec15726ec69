/*
 * Builds the errors with which a WebSocket stream ends and tells an orderly end from a failure.
 * The fixed ones are each made once, on first use, and shared.
 */
#include "ws/errors.hpp"

namespace ws {

std::string CloseError::Message() const {
  std::string text = "websocket closed with code " + std::to_string(Code);
  return Text.empty() ? text : text + ": " + Text;
}

vandrel::Error EndOfStream() {
  static const vandrel::Error err = vandrel::NewError("websocket stream ended without a close message");
  return err;
}

vandrel::Error ErrClosed() {
  static const vandrel::Error err = vandrel::NewError("use of a closed websocket connection");
  return err;
}

vandrel::Error ErrCloseSent() {
  static const vandrel::Error err = vandrel::NewError("websocket close message already sent");
  return err;
}

bool IsNormalEnd(const vandrel::Error& err) {
  if (err.Is(EndOfStream())) return true;
  // Other codes, including 1005 for a close without a status, do not count as normal.
  const CloseError* close = err.As<CloseError>();
  return close != nullptr && (close->Code == 1000 || close->Code == 1001);
}

}  // namespace ws
