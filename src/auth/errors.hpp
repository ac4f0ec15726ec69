#pragma once
// The outcomes of a login by which callers decide what to print and whether to go on. Each holds
// one text, which is also its message.

#include <string>

#include "vandrel/error.hpp"

namespace auth {

class AuthError : public vandrel::ErrorValue {
 public:
  explicit AuthError(std::string message) : message_(std::move(message)) {}
  std::string Message() const override { return message_; }

 private:
  std::string message_;
};

// The endpoint is malformed, or no identity provider could be discovered through it.
class InvalidEndpointError : public AuthError {
  using AuthError::AuthError;
};
// The device login could not start, or the provider ended it.
class DeviceFlowError : public AuthError {
  using AuthError::AuthError;
};
// The device login's ID token did not verify.
class InvalidTokenError : public AuthError {
  using AuthError::AuthError;
};
// The stored session could not be renewed.
class InvalidSessionError : public AuthError {
  using AuthError::AuthError;
};
// No session is stored.
class NoPermissionError : public AuthError {
  using AuthError::AuthError;
};

vandrel::Error NewInvalidEndpointError(const std::string& message);
vandrel::Error NewDeviceFlowError(const std::string& message);
vandrel::Error NewInvalidTokenError(const std::string& message);
vandrel::Error NewInvalidSessionError(const std::string& message);
vandrel::Error NewNoPermissionError(const std::string& message);

}  // namespace auth
