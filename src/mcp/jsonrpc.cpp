#include "mcp/jsonrpc.hpp"

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace mcp {

vandrel::Error ErrEndOfInput() {
  static const vandrel::Error e = vandrel::NewError("EOF");
  return e;
}

void LineReader::Wake() { wake_.Set(); }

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
    const vandrel::IoResult read = vandrel::ReadUnlessWoken(fd_, chunk, sizeof chunk, wake_);
    switch (read.status) {
      case vandrel::IoResult::Status::Done: buffer_.append(chunk, read.n); break;
      case vandrel::IoResult::Status::End: ended_ = true; break;
      case vandrel::IoResult::Status::Woken: return {Event::Woken, "", vandrel::Error()};
      case vandrel::IoResult::Status::Failed: return {Event::Failed, "", read.err};
    }
  }
}

LineReader::Result LineReader::WaitForHangUp(std::chrono::milliseconds timeout) {
  switch (vandrel::WaitForHangUp(fd_, wake_, timeout)) {
    case vandrel::HangUpWait::Woken: return {Event::Woken, "", vandrel::Error()};
    case vandrel::HangUpWait::HungUp: return {Event::End, "", vandrel::Error()};
    case vandrel::HangUpWait::TimedOut: break;
  }
  return {Event::Line, "", vandrel::Error()};
}

constexpr auto kStalledOutput = std::chrono::milliseconds(100);

struct Writer::State {
  State(int out, std::function<void()> failure) : fd(out), onFailure(std::move(failure)) {}

  // Writes one message, as much at a time as the descriptor takes without waiting for Close;
  // false when stopped or failed.
  bool WriteOut(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const vandrel::IoResult written = vandrel::WriteUnlessWoken(fd, text.data() + done, text.size() - done, wake);
      if (written.status == vandrel::IoResult::Status::Woken) return false;
      if (written.status != vandrel::IoResult::Status::Done) return Fail(written.err);
      done += written.n;
    }
    return true;
  }

  bool Fail(const vandrel::Error& err) {
    std::lock_guard lock(mu);
    failed = err;
    changed.notify_all();
    // Under the lock: once Close has stopped the thread, whoever gave the callback may be gone.
    if (onFailure && !stopped) onFailure();
    return false;
  }

  void Run() {
    for (;;) {
      std::unique_lock lock(mu);
      changed.wait(lock, [&] { return stopped || !queue.empty(); });
      if (stopped) break;
      const std::string& text = queue.front();  // only this thread removes from the queue
      lock.unlock();
      bool written = WriteOut(text);
      lock.lock();
      unsent -= queue.front().size();
      queue.pop_front();
      changed.notify_all();
      if (!written) break;
    }
    std::lock_guard lock(mu);
    exited = true;
    changed.notify_all();
  }

  int fd;
  vandrel::WakeSignal wake;
  std::function<void()> onFailure;
  std::mutex mu;
  std::condition_variable changed;
  std::deque<std::string> queue;
  std::size_t unsent = 0;
  vandrel::Error failed;
  bool closed = false;
  bool stopped = false;
  bool exited = false;
};

Writer::Writer(int fd, std::function<void()> onFailure)
    : state_(std::make_shared<State>(fd, std::move(onFailure))), thread_([state = state_] { state->Run(); }) {}

Writer::~Writer() { Close(std::chrono::steady_clock::now()); }

vandrel::Error Writer::Write(const Message& message) {
  vandrel::Result<std::string> text = vandrel::WriteJson(message);
  if (text.err) return text.err;
  text.value += '\n';
  std::lock_guard lock(state_->mu);
  if (state_->failed) return state_->failed;
  if (state_->closed) return vandrel::NewError("write: the session has ended");
  state_->unsent += text.value.size();
  state_->queue.push_back(std::move(text.value));
  state_->changed.notify_all();
  return vandrel::Error();
}

std::size_t Writer::Unsent() {
  std::lock_guard lock(state_->mu);
  return state_->unsent;
}

void Writer::Close(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(state_->mu);
  state_->closed = true;
  // A client that takes nothing for a while is not waited for until the deadline.
  for (std::size_t before = SIZE_MAX; state_->unsent != before;) {
    before = state_->unsent;
    auto until = std::min(deadline, std::chrono::steady_clock::now() + kStalledOutput);
    if (state_->changed.wait_until(lock, until, [&] { return state_->queue.empty() || state_->exited; })) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  state_->stopped = true;
  state_->changed.notify_all();
  state_->wake.Set();
  // The thread ends at once unless a write the descriptor had room for still blocks (another
  // writer on the same pipe took the room): it is then left to end with the process, and keeps
  // its state alive meanwhile.
  bool exited = state_->changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return state_->exited; });
  lock.unlock();
  if (!thread_.joinable()) return;
  if (exited) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

vandrel::Error Writer::Failure() {
  std::lock_guard lock(state_->mu);
  return state_->failed;
}

namespace {

std::size_t SkipSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  return i;
}

// Past the string that starts at `i`; npos when it does not end.
std::size_t SkipString(std::string_view text, std::size_t i) {
  for (++i; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Past the value that starts at `i`; npos when it does not end.
std::size_t SkipValue(std::string_view text, std::size_t i) {
  if (i >= text.size()) return std::string_view::npos;
  if (text[i] == '"') return SkipString(text, i);
  if (text[i] != '{' && text[i] != '[') {
    while (i < text.size() && std::string_view(",}] \t\r\n").find(text[i]) == std::string_view::npos) ++i;
    return i;
  }
  std::size_t depth = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      i = SkipString(text, i);
      if (i == std::string_view::npos) return i;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return i + 1;
    ++i;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<IdSpan> FindIdSpan(std::string_view line) {
  std::size_t i = SkipSpace(line, 0);
  if (i >= line.size() || line[i] != '{') return std::nullopt;
  // Up to where the text stops being an object: an id given before the break still names the
  // request the client waits an answer for.
  std::optional<IdSpan> found;
  for (i = SkipSpace(line, i + 1); i < line.size() && line[i] != '}';) {
    if (line[i] != '"') return found;
    std::size_t keyEnd = SkipString(line, i);
    if (keyEnd == std::string_view::npos) return found;
    std::string_view key = line.substr(i, keyEnd - i);
    // A key written with escapes is read as the parser reads it.
    bool isId = key == "\"id\"" ||
                (key.find('\\') != std::string_view::npos && vandrel::ParseJson(key).value == "id");
    i = SkipSpace(line, keyEnd);
    if (i >= line.size() || line[i] != ':') return found;
    i = SkipSpace(line, i + 1);
    std::size_t valueEnd = SkipValue(line, i);
    if (valueEnd == std::string_view::npos) return found;
    if (isId) found = IdSpan{i, valueEnd - i};  // the last of two equal keys wins, as in the parsed value
    i = SkipSpace(line, valueEnd);
    if (i < line.size() && line[i] == ',') i = SkipSpace(line, i + 1);
  }
  return found;
}

std::optional<nlohmann::json> NumberId(std::string_view text) {
  // JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return std::nullopt;
  }
  bool whole = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    whole = false;
    if (!digits()) return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    whole = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // A whole number as parsed (beyond 64 bits the parsed value keeps its digits); any other with
  // its text, which the writer writes as it stands.
  if (whole) return vandrel::ParseJson(text).value;
  return vandrel::NumberAsWritten(std::string(text));
}

namespace {

bool AllDigits(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Gives every number of `value` the form the plain reading gives it; one beyond a double's range
// stays as written, a whole one as a big integer.
void ReadNumbersPlainly(nlohmann::json& value) {
  if (value.is_structured()) {
    for (auto& member : value) ReadNumbersPlainly(member);
    return;
  }
  std::optional<std::string> text = vandrel::NumberText(value);
  if (!text || vandrel::BigIntegerDigits(value)) return;
  vandrel::Result<nlohmann::json> plain = vandrel::ParseJson(*text);
  if (!plain.err) {
    value = std::move(plain.value);
  } else if (AllDigits(*text)) {
    value = vandrel::BigInteger(*text);
  }
}

}  // namespace

vandrel::Result<nlohmann::json> ParseMessage(std::string_view line) {
  vandrel::Result<nlohmann::json> plain = vandrel::ParseJson(line);
  if (!plain.err) return plain;
  vandrel::Result<vandrel::JsonDocument> kept = vandrel::ParseJsonDocument(line, vandrel::NumberReading::AsWritten);
  if (kept.err) return plain;
  nlohmann::json value = vandrel::ToJsonValue(kept.value);
  ReadNumbersPlainly(value);
  return {std::move(value), vandrel::Error()};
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
