#pragma once
// A spinner on standard error with the time elapsed since it started. On a terminal it animates
// from a thread of its own and erases its line when stopped; elsewhere it draws no frames, so
// logs only get the final line.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "message/printers.hpp"
#include "base/error.hpp"

namespace message {

class Spinner {
 public:
  explicit Spinner(bool animate);
  ~Spinner();
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;

  // Fails when the spinner is already running.
  vandrel::Error Start(const std::string& text);
  // What the spinner shows after the elapsed time from its next frame on ("" for nothing): the
  // last status a wait has seen.
  void SetStatus(const std::string& status);
  // Removes the spinner; fails when it is not running.
  vandrel::Error Stop();
  // Stop the spinner and put a labelled final line in its place on standard error.
  void Success(const std::string& text);
  void Fail(const std::string& text);
  void Warning(const std::string& text);

 private:
  void Run();
  void Finish(Level level, const std::string& text);
  vandrel::Error StopLocked(std::unique_lock<std::mutex>& lock);

  const bool animate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool running_ = false;
  std::string text_;
  std::string status_;
  std::chrono::steady_clock::time_point started_;
  std::thread thread_;
};

// A spinner that animates when standard error is a terminal.
std::unique_ptr<Spinner> NewSpinner();

// Whole seconds as hours, minutes and seconds with unit letters ("5s", "1m30s", "2h0m1s").
std::string FormatElapsed(std::chrono::steady_clock::duration elapsed);

}  // namespace message
