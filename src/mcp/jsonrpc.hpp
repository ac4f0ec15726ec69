#pragma once
// JSON-RPC 2.0 as newline-delimited messages on two file descriptors: a reader that splits the
// input into lines without ever holding more than one bounded line, and can be woken from another
// thread; and the one writer through which every outgoing message passes, whole, one at a time.

#include <cstddef>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "vandrel/error.hpp"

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
  explicit LineReader(int fd);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  Result Next();
  // Safe from any thread and from a signal's handler thread.
  void Wake();

 private:
  bool TakeLine(Result& out);

  int fd_;
  int wake_[2] = {-1, -1};
  std::string buffer_;
  std::size_t scanned_ = 0;  // bytes of buffer_ already known to hold no newline
  bool skipping_ = false;  // inside a line longer than kMaxLineBytes
  bool ended_ = false;
};

class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) {}
  // Writes the message and a newline; after the first failure (or Close) writes nothing more and
  // returns that failure.
  vandrel::Error Write(const Message& message);
  void Close();
  // The first failure, or none.
  vandrel::Error Failure();

 private:
  std::mutex mu_;
  int fd_;
  vandrel::Error failed_;
  bool closed_ = false;
};

// {"jsonrpc":"2.0","id":id,"result":result}
Message Reply(const nlohmann::json& id, Message result);
// {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":text}}
Message ErrorReply(const nlohmann::json& id, int code, const std::string& text);
// {"jsonrpc":"2.0","method":method,"params":params}
Message Notification(const std::string& method, Message params);

}  // namespace mcp
