#pragma once
// Errors are values handed back next to results. An `Error` is empty when there is no error;
// otherwise it holds one immutable `ErrorValue`, which may wrap another error, so that callers
// can ask which error a failure wraps (`As`, `Is`) the way they would unwrap a chain.

#include <memory>
#include <string>
#include <utility>

namespace vandrel {

class Error;

// One link of an error chain. Subclasses carry the fields that callers inspect through As<T>.
class ErrorValue {
 public:
  virtual ~ErrorValue() = default;
  virtual std::string Message() const = 0;
  // The error this one wraps, or an empty error.
  virtual Error Unwrap() const;
};

class [[nodiscard]] Error {
 public:
  Error() = default;
  explicit Error(std::shared_ptr<const ErrorValue> value) : value_(std::move(value)) {}

  explicit operator bool() const { return value_ != nullptr; }
  // The whole message; empty text when there is no error.
  std::string Message() const { return value_ ? value_->Message() : std::string(); }
  Error Unwrap() const;

  // The first link of the chain that is a T, or nullptr.
  template <class T>
  const T* As() const {
    for (Error e = *this; e; e = e.Unwrap()) {
      if (auto* v = dynamic_cast<const T*>(e.value_.get())) return v;
    }
    return nullptr;
  }
  // Whether `target` (the same value, not an equal one) is a link of this chain.
  bool Is(const Error& target) const;

 private:
  std::shared_ptr<const ErrorValue> value_;
};

// A plain error with a fixed message.
Error NewError(std::string message);
// An error whose message is `message` and which wraps `cause`.
Error Wrap(std::string message, Error cause);
// The common "<context>: <cause>" form.
Error WrapPrefix(const std::string& context, Error cause);

// Drops the error of a step whose failure nobody can act on (a close frame to a peer that is going,
// a keepalive, a terminal restored on the way out); the callers say which step it is.
inline void BestEffort(const Error&) {}

// Builds an error holding a value of type T.
template <class T, class... Args>
Error MakeError(Args&&... args) {
  return Error(std::make_shared<const T>(std::forward<Args>(args)...));
}

}  // namespace vandrel
