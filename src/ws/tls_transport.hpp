#pragma once

#include <memory>

#include "base/error.hpp"
#include "base/result.hpp"
#include "ws/transport.hpp"

namespace ws {

// Runs the TLS handshake on the connected, non-blocking `fd` (taken over, closed on failure) and
// checks that the server proves to be `url`'s host, against the trusted certificates
// (vandrel/trust_store.hpp).
vandrel::Result<std::unique_ptr<Transport>> StartTls(int fd, const URL& url, Deadline deadline);

}  // namespace ws
