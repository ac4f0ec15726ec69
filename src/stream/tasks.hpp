#pragma once
// What the tasks of one stream share: the session's last error, and the stop signal that ends a
// connection's timed tasks (keepalive, size poller, delayed close) once the connection is over.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "vandrel/error.hpp"
#include "ws/safe_conn.hpp"

namespace stream {

// A later Set replaces an earlier one; the value when the reading task ends is the result.
class LastError {
 public:
  void Set(vandrel::Error err);
  vandrel::Error Get() const;

 private:
  mutable std::mutex mu_;
  vandrel::Error err_;
};

class StopSignal {
 public:
  void Stop();
  // Waits `period` unless stopped first; false once stopped.
  bool Sleep(std::chrono::milliseconds period);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopped_ = false;
};

// Sends the text message "F" every `period` (the first after one period) until `stop`; a failed
// send is ignored. Runs on a task of its own.
void StartKeepalive(std::shared_ptr<ws::SafeConn> conn, std::shared_ptr<StopSignal> stop, std::chrono::milliseconds period);

}  // namespace stream
