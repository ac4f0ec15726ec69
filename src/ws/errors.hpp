#pragma once

#include <string>

#include "base/error.hpp"

namespace ws {

// The platform closed the stream with a close message; `Code` is its status code (1005 when the
// message carried none).
class CloseError : public vandrel::ErrorValue {
 public:
  CloseError(int code, std::string text) : Code(code), Text(std::move(text)) {}
  std::string Message() const override;

  int Code;
  std::string Text;
};

// The network connection ended without a close message.
vandrel::Error EndOfStream();
// A write or read after the close function, or a write after a close message was sent.
vandrel::Error ErrClosed();
vandrel::Error ErrCloseSent();

// A close with 1000 or 1001, or the end of the stream: the peer ended the session in order.
bool IsNormalEnd(const vandrel::Error& err);

}  // namespace ws
