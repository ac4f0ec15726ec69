#pragma once
// What the tasks of one stream share: how they start, the session's last error, and the stop
// signal that ends a connection's timed tasks (keepalive, size poller, delayed close) once the
// connection is over.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/descriptor_io.hpp"
#include "base/error.hpp"
#include "base/result.hpp"
#include "ws/safe_conn.hpp"

namespace stream {

// Hears the debug lines of a stream's tasks; unset: none are made.
using DebugLog = std::function<void(const std::string& line)>;

// A later Set replaces an earlier one; the value when the reading task ends is the result.
class LastError {
 public:
  void Set(vandrel::Error err);
  vandrel::Error Get() const;

 private:
  mutable std::mutex mu_;
  vandrel::Error err_;
};

// Stopping also sets Wake(), so that a task reading a descriptor (standard input) ends too.
class StopSignal {
 public:
  StopSignal() = default;
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Stop();
  // Waits `period` unless stopped first; false once stopped.
  bool Sleep(std::chrono::milliseconds period);
  // Set once stopped.
  vandrel::WakeSignal& Wake() { return wake_; }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopped_ = false;
  vandrel::WakeSignal wake_;
};

// Starts `body` on a task of its own. A task the system cannot start (no thread left, no memory
// for its stack) is the error rather than an exception, so that the caller can stop and join what
// it started before and end its connection alone, not the process with all the others.
using TaskStarter = std::function<vandrel::Result<std::thread>(std::function<void()> body)>;

// The system's threads; what every stream starts its tasks with unless a test puts in its own. A
// body that throws ends its task alone.
vandrel::Result<std::thread> StartTask(std::function<void()> body);

// The tasks a command runs beside itself for as long as it runs (local-connect's connections).
// A task is joined once its body is over. Once the command ends (Close), no task goes on to end its
// thread: a body that returns then waits for the end of the process. Under Wine, a process that
// ends while a thread of it is ending is at times killed by a signal instead of ending with its
// status (local-connect refused by the platform: 5 runs of 140, 14 at once).
class ConnectionTasks {
 public:
  ConnectionTasks();
  ConnectionTasks(const ConnectionTasks&) = delete;
  ConnectionTasks& operator=(const ConnectionTasks&) = delete;
  // Tasks still running are left to the end of the process, as Close leaves them.
  ~ConnectionTasks();

  // Starts `body` on a task of its own, after joining those whose bodies are over.
  vandrel::Error Start(std::function<void()> body);
  // Joins every task whose body is over; the others go on until the process ends, their bodies
  // never returning past this call. Safe from the signal's thread.
  void Close();

 private:
  struct Gate {
    std::mutex mu;
    std::condition_variable never;
    bool closed = false;
    std::vector<std::thread::id> over;  // bodies returned, threads not joined yet
  };
  void JoinOver();

  std::shared_ptr<Gate> gate_;
  std::mutex threadsMu_;
  std::list<std::thread> threads_;
};

// Sends the text message "F" every `period` (the first after one period) until `stop`; a failed
// send is ignored. Runs on the returned task, which the caller joins after stopping.
vandrel::Result<std::thread> StartKeepalive(std::shared_ptr<ws::SafeConn> conn, std::shared_ptr<StopSignal> stop,
                                            std::chrono::milliseconds period, const TaskStarter& start);

}  // namespace stream
