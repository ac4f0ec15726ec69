#include "ws/conn.hpp"

#include <openssl/rand.h>

#include "ws/errors.hpp"

namespace ws {

namespace {

constexpr int kContinuation = 0;

bool ValidCloseCode(int code) {
  if (code >= 3000 && code <= 4999) return true;
  return code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006;
}

}  // namespace

std::string FormatCloseMessage(int code, const std::string& reason) {
  std::string payload;
  payload += static_cast<char>((code >> 8) & 0xff);
  payload += static_cast<char>(code & 0xff);
  return payload + reason;
}

Conn::Conn(std::unique_ptr<Transport> transport, std::string leftover)
    : transport_(std::move(transport)), in_(std::move(leftover)) {}

vandrel::Error Conn::WriteMessageLocked(int type, std::string_view data) {
  if (closed_) return ErrClosed();
  if (close_sent_) return ErrCloseSent();
  const bool control = type >= CloseMessage;
  if (type != TextMessage && type != BinaryMessage && !(control && type <= PongMessage)) {
    return vandrel::NewError("unknown websocket message type " + std::to_string(type));
  }
  if (control && data.size() > 125) return vandrel::NewError("websocket control message too long");
  std::string frame;
  frame.reserve(data.size() + 14);
  frame += static_cast<char>(0x80 | type);
  const size_t n = data.size();
  if (n < 126) {
    frame += static_cast<char>(0x80 | n);
  } else if (n <= 0xffff) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(n >> 8);
    frame += static_cast<char>(n & 0xff);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((static_cast<uint64_t>(n) >> shift) & 0xff);
  }
  unsigned char key[4];
  if (RAND_bytes(key, sizeof key) != 1) return vandrel::NewError("cannot make a websocket masking key");
  frame.append(reinterpret_cast<const char*>(key), sizeof key);
  const size_t start = frame.size();
  frame.append(data);
  for (size_t i = 0; i < n; ++i) frame[start + i] = static_cast<char>(frame[start + i] ^ key[i % 4]);
  if (type == CloseMessage) close_sent_ = true;
  vandrel::Error err = transport_->WriteAll(frame);
  if (err && closed_) return ErrClosed();
  return err;
}

void Conn::CloseNetwork() {
  closed_ = true;
  transport_->Close();
}

vandrel::Error Conn::Fill(size_t need) {
  char buffer[64 * 1024];
  while (in_.size() < need) {
    Transport::ReadResult got = transport_->ReadSome(buffer, sizeof buffer);
    if (got.err) return closed_ ? ErrClosed() : got.err;
    in_.append(buffer, got.n);
  }
  return {};
}

vandrel::Error Conn::Fail(const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(write_mu_);
    WriteMessageLocked(CloseMessage, FormatCloseMessage(1002, ""));
  }
  return vandrel::NewError("websocket protocol error: " + why);
}

ReadResult Conn::ReadMessage() {
  if (read_err_) return {0, "", read_err_};
  int messageType = 0;  // of the fragmented message in progress
  std::string message;
  for (;;) {
    vandrel::Error err = Fill(2);
    size_t headerSize = 2;
    uint64_t length = 0;
    if (!err) {
      length = static_cast<unsigned char>(in_[1]) & 0x7f;
      if (length == 126) headerSize = 4;
      if (length == 127) headerSize = 10;
      err = Fill(headerSize);
    }
    if (err) {
      read_err_ = err;
      return {0, "", err};
    }
    const unsigned char b0 = static_cast<unsigned char>(in_[0]);
    const unsigned char b1 = static_cast<unsigned char>(in_[1]);
    const bool fin = b0 & 0x80;
    const int opcode = b0 & 0x0f;
    if (headerSize > 2) {
      length = 0;
      for (size_t i = 2; i < headerSize; ++i) length = (length << 8) | static_cast<unsigned char>(in_[i]);
    }
    const char* problem = nullptr;
    if (b0 & 0x70) problem = "reserved bits set";
    if (b1 & 0x80) problem = "masked frame from the server";
    if (length >> 63) problem = "frame length too large";
    const bool control = opcode >= CloseMessage;
    if (control && (!fin || length > 125)) problem = "fragmented or long control frame";
    if (opcode > PongMessage || (opcode > BinaryMessage && opcode < CloseMessage)) problem = "unknown opcode";
    if (opcode == kContinuation && messageType == 0) problem = "continuation without a message";
    if ((opcode == TextMessage || opcode == BinaryMessage) && messageType != 0) problem = "message inside a message";
    if (problem) {
      read_err_ = Fail(problem);
      return {0, "", read_err_};
    }
    if (vandrel::Error fill = Fill(headerSize + length)) {
      read_err_ = fill;
      return {0, "", fill};
    }
    std::string payload = in_.substr(headerSize, length);
    in_.erase(0, headerSize + length);

    if (opcode == PingMessage) {
      std::lock_guard<std::mutex> lock(write_mu_);
      if (!close_sent_ && !closed_) WriteMessageLocked(PongMessage, payload);
      continue;
    }
    if (opcode == PongMessage) continue;
    if (opcode == CloseMessage) {
      if (payload.size() == 1) {
        read_err_ = Fail("close payload of one byte");
        return {0, "", read_err_};
      }
      int code = 1005;
      std::string reason;
      if (payload.size() >= 2) {
        code = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
        reason = payload.substr(2);
        if (!ValidCloseCode(code)) {
          read_err_ = Fail("invalid close code " + std::to_string(code));
          return {0, "", read_err_};
        }
      }
      {
        std::lock_guard<std::mutex> lock(write_mu_);
        if (!close_sent_ && !closed_) WriteMessageLocked(CloseMessage, code == 1005 ? "" : FormatCloseMessage(code, ""));
      }
      read_err_ = vandrel::MakeError<CloseError>(code, reason);
      return {0, "", read_err_};
    }
    if (opcode != kContinuation) messageType = opcode;
    message += payload;
    if (fin) return {messageType, std::move(message), {}};
  }
}

}  // namespace ws
