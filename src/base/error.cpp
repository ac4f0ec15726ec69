/*
 * Builds and walks chains of errors: the text link defined here pairs a message with a cause, and
 * Unwrap steps to that cause until an empty Error ends the chain.
 */
#include "base/error.hpp"

namespace vandrel {

namespace {

class TextError : public ErrorValue {
 public:
  TextError(std::string message, Error cause) : message_(std::move(message)), cause_(std::move(cause)) {}
  std::string Message() const override { return message_; }
  Error Unwrap() const override { return cause_; }

 private:
  std::string message_;
  Error cause_;
};

}  // namespace

Error ErrorValue::Unwrap() const { return Error(); }

Error Error::Unwrap() const { return value_ ? value_->Unwrap() : Error(); }

bool Error::Is(const Error& target) const {
  // An empty target matches just an empty error; the loop below could not find it, as it stops at
  // the first empty link.
  if (!target) return !value_;
  for (Error e = *this; e; e = e.Unwrap()) {
    if (e.value_ == target.value_) return true;
  }
  return false;
}

Error NewError(std::string message) { return MakeError<TextError>(std::move(message), Error()); }

Error Wrap(std::string message, Error cause) { return MakeError<TextError>(std::move(message), std::move(cause)); }

Error WrapPrefix(const std::string& context, Error cause) {
  // Built before the move on the next line, which would leave `cause` without its message.
  std::string message = context + ": " + cause.Message();
  return Wrap(std::move(message), std::move(cause));
}

}  // namespace vandrel
