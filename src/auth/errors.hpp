#pragma once
// The outcomes of a login by which callers decide what to print and whether to go on. Each holds
// one text, which is also its message.

#include <string>

#include "utils/check.hpp"
#include "base/error.hpp"

namespace auth {

// The endpoint is malformed, or no identity provider could be discovered through it.
class InvalidEndpointError : public utils::Err {
 public:
  using Err::Err;
};
// The device login could not start, or the provider ended it.
class DeviceFlowError : public utils::Err {
 public:
  using Err::Err;
};
// The device login's ID token did not verify.
class InvalidTokenError : public utils::Err {
 public:
  using Err::Err;
};
// The stored session could not be renewed.
class InvalidSessionError : public utils::Err {
 public:
  using Err::Err;
};
// No session is stored.
class NoPermissionError : public utils::Err {
 public:
  using Err::Err;
};

vandrel::Error NewInvalidEndpointError(const std::string& message);
vandrel::Error NewDeviceFlowError(const std::string& message);
vandrel::Error NewInvalidTokenError(const std::string& message);
vandrel::Error NewInvalidSessionError(const std::string& message);
vandrel::Error NewNoPermissionError(const std::string& message);

}  // namespace auth
