#pragma once
// JSON-RPC 2.0 as newline-delimited messages on two file descriptors: a reader that splits the
// input into lines without ever holding more than one bounded line, and can be woken from another
// thread; and the one writer through which every outgoing message passes, whole, one at a time,
// from a queue of its own, so that no sender ever waits for a client that does not read.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/descriptor_io.hpp"
#include "base/error.hpp"
#include "base/result.hpp"

namespace mcp {

using Message = nlohmann::ordered_json;

// The error codes of JSON-RPC 2.0.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;

// The longest line read; a longer one is skipped as it arrives and reported as such.
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

// The error the session ends with when the client closes its end of the input.
vandrel::Error ErrEndOfInput();

class LineReader {
 public:
  enum class Event { Line, TooLong, End, Woken, Failed };
  struct Result {
    Event event;
    std::string line;  // Line: without its "\n" (and a "\r" before it)
    vandrel::Error err;  // Failed
  };

  // Reads `fd`; Wake makes a waiting or later Next return Woken.
  explicit LineReader(int fd) : fd_(fd) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  Result Next();
  // Waits, reading nothing, until the client closes its end of the input (End), Wake (Woken) or
  // `timeout` (Line, with no text): a paused reader still sees the client go.
  Result WaitForHangUp(std::chrono::milliseconds timeout);
  // Safe from any thread and from a signal's handler thread.
  void Wake();

 private:
  bool TakeLine(Result& out);

  int fd_;
  vandrel::WakeSignal wake_;
  std::string buffer_;
  std::size_t scanned_ = 0;  // bytes of buffer_ already known to hold no newline
  bool skipping_ = false;  // inside a line longer than kMaxLineBytes
  bool ended_ = false;
};

// Messages are queued whole and written by a thread of the writer's own, whose writes Close wakes
// (vandrel::WriteUnlessWoken), so that it holds no lock while the client does not read, and Close
// never waits for the client.
class Writer {
 public:
  // `onFailure` runs once, on the writer's thread, when a write fails.
  Writer(int fd, std::function<void()> onFailure);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Queues the message and a newline. Fails, queueing nothing, for a message that JSON cannot hold,
  // and after the first failed write (with that failure) or Close.
  vandrel::Error Write(const Message& message);
  // Bytes queued and not yet written.
  std::size_t Unsent();
  // Writes what is queued until `deadline`, then stops; what is left is abandoned.
  void Close(std::chrono::steady_clock::time_point deadline);
  // The first failure, or none.
  vandrel::Error Failure();

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Where the value of the top-level member "id" stands in a line that holds one JSON object (the
// last one, when the key is given twice), or in the members before the point where a broken line
// stops being one; none when there is no such member.
struct IdSpan {
  std::size_t offset;
  std::size_t length;
};
std::optional<IdSpan> FindIdSpan(std::string_view line);
// A number id as it goes back to the client: an integer as parsed, any other number (1.0, 1e2,
// 1e400) with the text the client wrote, which the parsed value would not keep. None for a text
// that is not a JSON number.
std::optional<nlohmann::json> NumberId(std::string_view text);

// One message as ParseJson reads it, except that a number beyond a double's range (1e400, a whole
// number of 400 digits) does not fail the whole message: it is kept as written (a whole one as a
// big integer), and the check of the parameter that holds it refuses it, so that the request is
// still answered under its own id.
vandrel::Result<nlohmann::json> ParseMessage(std::string_view line);

// {"jsonrpc":"2.0","id":id,"result":result}
Message Reply(const nlohmann::json& id, Message result);
// {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":text}}
Message ErrorReply(const nlohmann::json& id, int code, const std::string& text);
// {"jsonrpc":"2.0","method":method,"params":params}
Message Notification(const std::string& method, Message params);

}  // namespace mcp
