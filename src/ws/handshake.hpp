#pragma once
// The client side of the opening handshake: no subprotocol, no extensions, no extra headers.

#include <string>

#include "base/error.hpp"
#include "ws/url.hpp"

namespace ws {

// A fresh random Sec-WebSocket-Key.
std::string NewKey();
// The Sec-WebSocket-Accept value a server must answer `key` with.
std::string AcceptFor(const std::string& key);
std::string UpgradeRequest(const URL& url, const std::string& key);
// Checks the server's answer head: 101, the upgrade headers, the accept value, and no extension
// or subprotocol the client did not ask for.
vandrel::Error CheckUpgradeAnswer(const std::string& head, const std::string& key);

}  // namespace ws
