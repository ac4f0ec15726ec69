/*
 * Frames and parses WebSocket messages over a Transport. Reads go through one buffer, from which
 * ReadMessage takes frame after frame until a data message is complete, answering pings and closes
 * on the way. Writes build masked frames in a second buffer under the write mutex. The reader's
 * state has no lock, so one task at a time may read; closed_ is atomic because CloseNetwork takes
 * no lock either.
 */
#include "ws/conn.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

#include "ws/errors.hpp"

namespace ws {

namespace {

constexpr int kContinuation = 0;
constexpr size_t kReadBuffer = 64 * 1024;
// Two fixed bytes, up to eight of extended length and four of masking key.
constexpr size_t kMaxHeader = 14;

// Codes a peer may put in a close frame; 1005 and 1006 are only for reporting locally and never
// travel.
bool ValidCloseCode(int code) {
  if (code >= 3000 && code <= 4999) return true;
  return code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006;
}

// Client frames are masked (RFC 6455, 5.3); eight bytes at a time.
void Mask(const char* in, char* out, size_t n, const unsigned char key[4]) {
  // The key is copied in memory order into both halves of the word, so the result is the same on
  // either byte order.
  uint32_t key32;
  std::memcpy(&key32, key, 4);
  const uint64_t key64 = (static_cast<uint64_t>(key32) << 32) | key32;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, in + i, 8);
    word ^= key64;
    std::memcpy(out + i, &word, 8);
  }
  // The loop above stops at a multiple of 8, so i % 4 carries on at the right key byte.
  for (; i < n; ++i) out[i] = static_cast<char>(in[i] ^ key[i % 4]);
}

}  // namespace

// Code 1002 (0x03EA) becomes the bytes 03 EA.
std::string FormatCloseMessage(int code, const std::string& reason) {
  std::string payload;
  payload += static_cast<char>((code >> 8) & 0xff);
  payload += static_cast<char>(code & 0xff);
  return payload + reason;
}

// `leftover` becomes the first unread input, so it is parsed before anything is read from the
// transport; the buffer grows to hold it if need be.
Conn::Conn(std::unique_ptr<Transport> transport, std::string leftover)
    : transport_(std::move(transport)), in_(std::max(kReadBuffer, leftover.size())) {
  std::memcpy(in_.data(), leftover.data(), leftover.size());
  end_ = leftover.size();
}

vandrel::Error Conn::WriteMessageLocked(int type, std::string_view data) {
  return WriteMessagesLocked(type, data, data.size());
}

vandrel::Error Conn::WriteMessagesLocked(int type, std::string_view data, size_t most) {
  if (closed_) return ErrClosed();
  if (close_sent_) return ErrCloseSent();
  const bool control = type >= CloseMessage;
  if (type != TextMessage && type != BinaryMessage && !(control && type <= PongMessage)) {
    return vandrel::NewError("unknown websocket message type " + std::to_string(type));
  }
  if (control && data.size() > 125) return vandrel::NewError("websocket control message too long");
  // Zero would divide by zero below and leave the loop without progress.
  most = std::max<size_t>(most, 1);
  // Rounded up: 10 bytes with `most` 4 make 3 messages of 4, 4 and 2 bytes. Empty data still makes
  // one empty message, which is why the loop tests at its end.
  const size_t messages = data.empty() ? 1 : (data.size() + most - 1) / most;

  // Every frame, header and masked payload, lies in one buffer that goes out in one write.
  if (out_.size() < messages * kMaxHeader + data.size()) out_.resize(messages * kMaxHeader + data.size());
  char* at = out_.data();
  size_t firstHeader = 0;
  do {
    const std::string_view part = data.substr(0, most);
    data.remove_prefix(part.size());
    // Each frame takes a fresh key; one draw of 4096 bytes serves 1024 frames. nextKey_ starts at
    // the end, so the first write draws.
    if (nextKey_ + 4 > sizeof keys_) {
      if (RAND_bytes(keys_, sizeof keys_) != 1) return vandrel::NewError("cannot make a websocket masking key");
      nextKey_ = 0;
    }
    const unsigned char* key = keys_ + nextKey_;
    nextKey_ += 4;
    const size_t n = part.size();
    unsigned char* header = reinterpret_cast<unsigned char*>(at);
    size_t size = 0;
    // The top bit marks a final frame: each message is sent as a single frame, without fragments.
    header[size++] = static_cast<unsigned char>(0x80 | type);
    // The shortest length form is used, with the mask bit set beside it: 5 is written in the byte
    // itself, 300 as 126 followed by 01 2C.
    if (n < 126) {
      header[size++] = static_cast<unsigned char>(0x80 | n);
    } else if (n <= 0xffff) {
      header[size++] = 0x80 | 126;
      header[size++] = static_cast<unsigned char>(n >> 8);
      header[size++] = static_cast<unsigned char>(n & 0xff);
    } else {
      header[size++] = 0x80 | 127;
      for (int shift = 56; shift >= 0; shift -= 8) header[size++] = static_cast<unsigned char>((static_cast<uint64_t>(n) >> shift) & 0xff);
    }
    std::memcpy(header + size, key, 4);
    size += 4;
    if (at == out_.data()) firstHeader = size;
    Mask(part.data(), at + size, n, key);
    at += size + n;
  } while (!data.empty());
  // Set before the write, so that nothing follows a close frame even when sending it failed.
  if (type == CloseMessage) close_sent_ = true;
  // Told apart as a header and the rest, which follow each other: the frames go as they lie.
  const std::string_view frames(out_.data(), static_cast<size_t>(at - out_.data()));
  vandrel::Error err = transport_->Write(frames.substr(0, firstHeader), frames.substr(firstHeader));
  // CloseNetwork may run during the write; the transport's error is then reported as the local
  // close that it is.
  if (err && closed_) return ErrClosed();
  return err;
}

void Conn::CloseNetwork() {
  // The flag goes up before the transport closes, so that a read or write failing because of it
  // finds closed_ set and returns ErrClosed().
  closed_ = true;
  transport_->Close();
}

// Makes at least `need` unread bytes lie together from begin_; `need` must not exceed the size of
// in_. It may move the bytes, so pointers into in_ have to be taken again afterwards.
vandrel::Error Conn::Fill(size_t need) {
  while (end_ - begin_ < need) {
    if (begin_ == end_) {
      begin_ = end_ = 0;
    } else if (in_.size() - begin_ < need || end_ == in_.size()) {
      // With 6 unread bytes at the very end of the buffer and 10 needed, the 6 move to the front
      // to make room.
      std::memmove(in_.data(), in_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    vandrel::Result<size_t> got = transport_->ReadSome(in_.data() + end_, in_.size() - end_);
    if (got.err) return closed_ ? ErrClosed() : got.err;
    end_ += got.value;
  }
  return {};
}

// Appends the payload of the frame whose header lies at begin_; a payload larger than the buffer
// is read straight into `into`.
vandrel::Error Conn::ReadPayload(size_t headerSize, size_t length, std::string& into) {
  // ReadMessage has bounded `length` by now, so the sum cannot overflow.
  if (headerSize + length <= in_.size()) {
    if (vandrel::Error err = Fill(headerSize + length)) return err;
    into.append(in_.data() + begin_ + headerSize, length);
    begin_ += headerSize + length;
    return {};
  }
  begin_ += headerSize;
  const size_t buffered = end_ - begin_;
  into.append(in_.data() + begin_, buffered);
  begin_ = end_ = 0;
  size_t at = into.size();
  // Only the rest of this payload is asked for, so no byte of the next frame lands in the message.
  into.resize(at + length - buffered);
  while (at < into.size()) {
    vandrel::Result<size_t> got = transport_->ReadSome(into.data() + at, into.size() - at);
    if (got.err) return closed_ ? ErrClosed() : got.err;
    at += got.value;
  }
  return {};
}

// Sends a close frame with `code` and returns `why` as the error, whether or not the frame went
// out. It takes the write mutex, so the caller must not hold it.
vandrel::Error Conn::Fail(int code, const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(write_mu_);
    vandrel::BestEffort(WriteMessageLocked(CloseMessage, FormatCloseMessage(code, "")));  // the close frame
  }
  return vandrel::NewError(why);
}

bool Conn::MessageBuffered() const {
  const size_t have = end_ - begin_;
  if (read_err_ || have < 2) return false;
  const unsigned char* head = reinterpret_cast<const unsigned char*>(in_.data() + begin_);
  const int opcode = head[0] & 0x0f;
  if (!(head[0] & 0x80) || (opcode != TextMessage && opcode != BinaryMessage)) return false;
  uint64_t length = head[1] & 0x7f;
  size_t headerSize = 2;
  if (length >= 126) {
    headerSize = length == 126 ? 4 : 10;
    if (have < headerSize) return false;
    length = 0;
    for (size_t i = 2; i < headerSize; ++i) length = (length << 8) | head[i];
  }
  // Compared by subtraction, as adding a peer's 64-bit length to the header size could wrap
  // around.
  return length <= have - headerSize;
}

ReadResult Conn::ReadMessage() {
  ReadResult result;
  ReadMessage(result);
  return result;
}

void Conn::ReadMessage(ReadResult& into) {
  into.type = 0;
  into.data.clear();
  // The first failure is kept: every later read returns it without touching the network.
  into.err = read_err_;
  if (read_err_) return;
  auto failed = [&](vandrel::Error err) {
    read_err_ = err;
    into.err = std::move(err);
  };
  int messageType = 0;  // of the fragmented message in progress
  for (;;) {
    // The second byte tells how long the header is, hence two steps.
    vandrel::Error err = Fill(2);
    size_t headerSize = 2;
    uint64_t length = 0;
    if (!err) {
      length = static_cast<unsigned char>(in_[begin_ + 1]) & 0x7f;
      if (length == 126) headerSize = 4;
      if (length == 127) headerSize = 10;
      err = Fill(headerSize);
    }
    if (err) return failed(err);
    const unsigned char* head = reinterpret_cast<const unsigned char*>(in_.data() + begin_);
    const bool fin = head[0] & 0x80;
    const int opcode = head[0] & 0x0f;
    if (headerSize > 2) {
      length = 0;
      for (size_t i = 2; i < headerSize; ++i) length = (length << 8) | head[i];
    }
    // A later check overwrites an earlier one, so the last rule broken is the one reported.
    const char* problem = nullptr;
    if (head[0] & 0x70) problem = "reserved bits set";
    if (head[1] & 0x80) problem = "masked frame from the server";
    if (length >> 63) problem = "frame length too large";
    const bool control = opcode >= CloseMessage;
    if (control && (!fin || length > 125)) problem = "fragmented or long control frame";
    if (opcode > PongMessage || (opcode > BinaryMessage && opcode < CloseMessage)) problem = "unknown opcode";
    if (opcode == kContinuation && messageType == 0) problem = "continuation without a message";
    if ((opcode == TextMessage || opcode == BinaryMessage) && messageType != 0) problem = "message inside a message";
    if (problem) return failed(Fail(1002, std::string("websocket protocol error: ") + problem));
    // Checked before the payload is read, and over all fragments together: with 60 MiB gathered, a
    // further frame may bring 4 MiB.
    if (!control && length > kMaxMessage - into.data.size()) {
      return failed(Fail(1009, "websocket message larger than " + std::to_string(kMaxMessage >> 20) + " MiB"));
    }
    if (!control) {
      if (vandrel::Error fill = ReadPayload(headerSize, length, into.data)) return failed(fill);
      // Continuations carry opcode 0, so the first fragment's type stands for the whole message.
      if (opcode != kContinuation) messageType = opcode;
      if (fin) {
        into.type = messageType;
        return;
      }
      continue;
    }
    // Control frames may come between fragments; their own string keeps them out of the message
    // being gathered.
    std::string payload;
    if (vandrel::Error fill = ReadPayload(headerSize, length, payload)) return failed(fill);
    if (opcode == PingMessage) {
      std::lock_guard<std::mutex> lock(write_mu_);
      if (!close_sent_ && !closed_) vandrel::BestEffort(WriteMessageLocked(PongMessage, payload));  // the pong
      continue;
    }
    if (opcode == PongMessage) continue;
    // A close payload is either empty or starts with a two-byte code.
    if (payload.size() == 1) return failed(Fail(1002, "websocket protocol error: close payload of one byte"));
    int code = 1005;
    std::string reason;
    if (payload.size() >= 2) {
      code = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
      reason = payload.substr(2);
      if (!ValidCloseCode(code)) {
        return failed(Fail(1002, "websocket protocol error: invalid close code " + std::to_string(code)));
      }
    }
    {
      std::lock_guard<std::mutex> lock(write_mu_);
      // If this side sent its close frame first, the peer's is the answer and gets no reply.
      if (!close_sent_ && !closed_) {
        // The close frame answering the peer's.
        vandrel::BestEffort(WriteMessageLocked(CloseMessage, code == 1005 ? "" : FormatCloseMessage(code, "")));
      }
    }
    return failed(vandrel::MakeError<CloseError>(code, reason));
  }
}

}  // namespace ws
