/*
 * Builds the client's side of the WebSocket opening handshake and judges the server's answer. The
 * key from NewKey goes into UpgradeRequest, and the same key must be given to CheckUpgradeAnswer,
 * which derives the expected accept value from it. Nothing here touches the network: callers pass
 * text in and out.
 */
#include "ws/handshake.hpp"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <vector>

#include "base/text.hpp"
#include "utils/formats/base64.hpp"

namespace ws {

namespace {

vandrel::Error Failed(const std::string& why) { return vandrel::NewError("websocket handshake failed: " + why); }

}  // namespace

// Sixteen random bytes, which Base64 turns into 24 characters.
std::string NewKey() {
  unsigned char raw[16];
  RAND_bytes(raw, sizeof raw);
  return utils::Base64Encode(std::string(reinterpret_cast<const char*>(raw), sizeof raw));
}

std::string AcceptFor(const std::string& key) {
  // RFC 6455 fixes this suffix; the key is hashed as its Base64 text, not decoded first.
  const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return utils::Base64Encode(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string UpgradeRequest(const URL& url, const std::string& key) {
  return "GET " + url.target + " HTTP/1.1\r\nHost: " + url.Authority() +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
         "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

vandrel::Error CheckUpgradeAnswer(const std::string& head, const std::string& key) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < head.size();) {
    size_t end = head.find("\r\n", pos);
    // The last line may lack its line break; empty lines are skipped.
    if (end == std::string::npos) end = head.size();
    if (end > pos) lines.push_back(head.substr(pos, end - pos));
    pos = end + 2;
  }
  if (lines.empty()) return Failed("empty answer");
  const std::string& status = lines[0];
  const size_t space = status.find(' ');
  if (status.rfind("HTTP/1.", 0) != 0 || space == std::string::npos) return Failed("malformed answer");
  const std::string code = status.substr(space + 1);
  // The code must end after three digits, so "101 Switching Protocols" and a bare "101" pass but
  // "1010" does not.
  if (code.rfind("101", 0) != 0 || (code.size() > 3 && code[3] != ' ')) return Failed("status " + code);
  std::string upgrade, connection, accept;
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t colon = lines[i].find(':');
    if (colon == std::string::npos) return Failed("malformed header line");
    const std::string name = vandrel::Lower(vandrel::TrimHTTPSpace(lines[i].substr(0, colon)));
    const std::string value = vandrel::TrimHTTPSpace(lines[i].substr(colon + 1));
    if (name == "upgrade") upgrade = vandrel::Lower(value);
    // Repeated Connection headers are joined into one list; the leading comma only adds an empty
    // token.
    if (name == "connection") connection += "," + vandrel::Lower(value);
    if (name == "sec-websocket-accept") accept = value;
    // The request offers neither extensions nor subprotocols, so a server that picks one breaks
    // the protocol.
    if (name == "sec-websocket-extensions" || name == "sec-websocket-protocol") {
      return Failed("the server chose " + name + " \"" + value + "\" that was not offered");
    }
  }
  bool upgradeToken = false;
  for (size_t pos = 0; pos <= connection.size();) {
    size_t comma = connection.find(',', pos);
    if (comma == std::string::npos) comma = connection.size();
    // Whole tokens are compared, so "keep-alive, Upgrade" counts but "upgrade-x" does not.
    if (vandrel::TrimHTTPSpace(connection.substr(pos, comma - pos)) == "upgrade") upgradeToken = true;
    pos = comma + 1;
  }
  if (upgrade != "websocket" || !upgradeToken) return Failed("the server did not upgrade the connection");
  // Base64 is case-sensitive, so this value was not lowered like the others.
  if (accept != AcceptFor(key)) return Failed("wrong Sec-WebSocket-Accept");
  return {};
}

}  // namespace ws
