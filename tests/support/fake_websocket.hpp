#pragma once
// The platform's side of WebSocket streams for tests, on the HTTP server's own port: a script per
// path drives each session, and a log keeps what the client sent, with arrival times, for the
// test to inspect. Every wait is bounded by the server's Stop().

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_server.hpp"

namespace support {

using Clock = std::chrono::steady_clock;

struct WsMessage {
  int opcode = 0;  // 1 text, 2 binary
  std::string payload;
  Clock::time_point at;
};

// What the fake saw of one session.
struct WsLog {
  RecordedRequest handshake;
  std::vector<WsMessage> messages;
  std::vector<std::string> pongs;
  std::optional<int> closeCode;  // the client's close message
  std::string closeReason;
  Clock::time_point closeAt;
  bool droppedWithoutClose = false;  // the client ended TCP without a close message
  std::string failure;               // anything else that ended the session badly
  bool ended = false;
};

class WsSession;
using WsScript = std::function<void(WsSession&)>;

class FakeWebSocket {
 public:
  // Serves upgrades on `path` with `script`; a path without one gets the HTTP answer instead.
  void Stream(const std::string& path, WsScript script);
  // Answers the upgrade on `path` with a wrong Sec-WebSocket-Accept.
  void WrongAccept(const std::string& path);
  // Never answers the upgrade on `path`; holds the connection until the client ends it.
  void Silent(const std::string& path);

  // Off: the sessions' data messages are not logged (the benchmarks move more than a log holds).
  void LogMessages(bool on) { logMessages_ = on; }

  bool Serves(const std::string& path) const;
  std::vector<WsLog> Logs() const;
  // The log of session `index` (in order of arrival) once it has ended; throws after `timeout`.
  WsLog WaitForEnd(size_t index, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Waits until session `index` exists and `ready` holds for its log; false after `timeout`.
  bool WaitFor(size_t index, const std::function<bool(const WsLog&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

  // For the HTTP server's upgrade hook.
  bool Take(const RecordedRequest& request, Upgrade& upgrade);

 private:
  friend class WsSession;
  void Update(size_t index, const std::function<void(WsLog&)>& change);

  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  std::map<std::string, WsScript> scripts_;
  std::map<std::string, bool> wrongAccept_;
  std::map<std::string, bool> silent_;
  std::vector<WsLog> logs_;
  std::atomic<bool> logMessages_{true};
};

// One session as its script sees it. Writes may come from several threads; reads from one.
class WsSession {
 public:
  struct Impl;
  WsSession(FakeWebSocket& owner, size_t index, Impl& impl) : owner_(owner), index_(index), impl_(impl) {}

  // The client's next data message; none once it closed or the connection ended.
  std::optional<WsMessage> Read();
  void Send(int opcode, const std::string& payload);
  // One message sent as several frames.
  void SendFragments(int opcode, const std::vector<std::string>& parts);
  void Ping(const std::string& payload);
  // Sends a close message and waits for the client's.
  void Close(int code, const std::string& reason);
  // Sends a close message and returns at once; the reading side gets the client's answer.
  void SendClose(int code, const std::string& reason);
  // Writes `bytes` as they stand (a frame made by hand); false once the client is gone.
  bool SendRaw(const std::string& bytes);
  // Ends the TCP connection without a close message.
  void Abort();
  // Takes in whatever the client sends, its close message too, and answers nothing, until the
  // client ends the connection.
  void Ignore();
  const RecordedRequest& Handshake() const;

 private:
  FakeWebSocket& owner_;
  size_t index_;
  Impl& impl_;
};

}  // namespace support
