/*
 * Builds each login outcome as its own error type around the given text, so that callers of
 * Authenticator::Authenticate can tell outcomes apart by type, with As, instead of comparing
 * wording.
 */
#include "auth/errors.hpp"

namespace auth {

vandrel::Error NewInvalidEndpointError(const std::string& message) {
  return vandrel::MakeError<InvalidEndpointError>(message);
}
vandrel::Error NewDeviceFlowError(const std::string& message) { return vandrel::MakeError<DeviceFlowError>(message); }
vandrel::Error NewInvalidTokenError(const std::string& message) { return vandrel::MakeError<InvalidTokenError>(message); }
vandrel::Error NewInvalidSessionError(const std::string& message) {
  return vandrel::MakeError<InvalidSessionError>(message);
}
vandrel::Error NewNoPermissionError(const std::string& message) { return vandrel::MakeError<NoPermissionError>(message); }

}  // namespace auth
