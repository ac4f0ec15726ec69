#include "mcp/jsonrpc.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace mcp {

vandrel::Error ErrEndOfInput() {
  static const vandrel::Error e = vandrel::NewError("EOF");
  return e;
}

LineReader::LineReader(int fd) : fd_(fd) {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

LineReader::~LineReader() {
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

void LineReader::Wake() {
  if (wake_[1] < 0) return;
  char byte = 1;
  // A full pipe already wakes the reader, so a failed write changes nothing.
  [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
}

bool LineReader::TakeLine(Result& out) {
  std::size_t newline = buffer_.find('\n', scanned_);
  if (newline == std::string::npos) {
    if (skipping_) {
      buffer_.clear();
    } else if (buffer_.size() > kMaxLineBytes) {
      skipping_ = true;
      buffer_.clear();
    }
    scanned_ = buffer_.size();
    return false;
  }
  bool tooLong = skipping_ || newline > kMaxLineBytes;
  if (tooLong) {
    out = {Event::TooLong, "", vandrel::Error()};
  } else {
    std::size_t end = newline > 0 && buffer_[newline - 1] == '\r' ? newline - 1 : newline;
    out = {Event::Line, buffer_.substr(0, end), vandrel::Error()};
  }
  buffer_.erase(0, newline + 1);
  skipping_ = false;
  scanned_ = 0;
  return true;
}

LineReader::Result LineReader::Next() {
  char chunk[65536];
  for (;;) {
    Result out{Event::End, "", vandrel::Error()};
    if (TakeLine(out)) return out;
    if (ended_) {
      if (skipping_) {
        skipping_ = false;
        return {Event::TooLong, "", vandrel::Error()};
      }
      if (!buffer_.empty()) {
        out = {Event::Line, std::move(buffer_), vandrel::Error()};
        buffer_.clear();
        scanned_ = 0;
        return out;
      }
      return out;
    }
    // poll skips a negative descriptor, so a reader without its wake pipe still reads.
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return {Event::Failed, "", vandrel::NewError(std::string("poll: ") + std::strerror(errno))};
    }
    if (fds[0].revents != 0) return {Event::Woken, "", vandrel::Error()};
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return {Event::Failed, "", vandrel::NewError(std::string("read: ") + std::strerror(errno))};
    }
    if (n == 0) {
      ended_ = true;
      continue;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

vandrel::Error Writer::Write(const Message& message) {
  vandrel::JsonText text = vandrel::WriteJson(message);
  if (text.err) return text.err;
  text.text += '\n';
  std::lock_guard lock(mu_);
  if (failed_) return failed_;
  if (closed_) return vandrel::NewError("write: the session has ended");
  std::size_t done = 0;
  while (done < text.text.size()) {
    ssize_t n = ::write(fd_, text.text.data() + done, text.text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = vandrel::NewError(std::string("write: ") + std::strerror(errno));
      return failed_;
    }
    done += static_cast<std::size_t>(n);
  }
  return vandrel::Error();
}

void Writer::Close() {
  std::lock_guard lock(mu_);
  closed_ = true;
}

vandrel::Error Writer::Failure() {
  std::lock_guard lock(mu_);
  return failed_;
}

Message Reply(const nlohmann::json& id, Message result) {
  return {{"jsonrpc", "2.0"}, {"id", vandrel::ToJsonDocument(id)}, {"result", std::move(result)}};
}

Message ErrorReply(const nlohmann::json& id, int code, const std::string& text) {
  return {{"jsonrpc", "2.0"}, {"id", vandrel::ToJsonDocument(id)}, {"error", {{"code", code}, {"message", text}}}};
}

Message Notification(const std::string& method, Message params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

}  // namespace mcp
