/*
 * Redraws one line on standard error from a worker thread, which shares running_, text_, status_
 * and started_ with the callers under mutex_. Start launches that thread only when animating; each
 * pass of Run draws a frame and then sleeps on wake_. Stopping clears running_, wakes the thread,
 * joins it and erases the line. Without animation the same calls only keep the state, and Finish
 * still writes the result line.
 */
#include "message/spinner.hpp"

#include <unistd.h>

#include <array>

#include "tty/console.hpp"

namespace message {

namespace {

constexpr std::array<std::string_view, 10> kFrames = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
constexpr auto kFrameInterval = std::chrono::milliseconds(100);
constexpr std::string_view kEraseLine = "\r\x1b[2K";

}  // namespace

std::string FormatElapsed(std::chrono::steady_clock::duration elapsed) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  std::string out;
  // Larger units appear only once reached, smaller ones even at zero: 3725 seconds give 1h, 62 %
  // 60 = 2m and 5s, so "1h2m5s".
  if (seconds >= 3600) out += std::to_string(seconds / 3600) + "h";
  if (seconds >= 60) out += std::to_string(seconds / 60 % 60) + "m";
  out += std::to_string(seconds % 60) + "s";
  return out;
}

std::unique_ptr<Spinner> NewSpinner() { return std::make_unique<Spinner>(tty::IsTerminal(STDERR_FILENO)); }

Spinner::Spinner(bool animate) : animate_(animate) {}

Spinner::~Spinner() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (running_) vandrel::BestEffort(StopLocked(lock));  // cosmetic: the line is being left anyway
}

vandrel::Error Spinner::Start(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) return vandrel::NewError("spinner is already running");
  running_ = true;
  text_ = text;
  status_.clear();
  started_ = std::chrono::steady_clock::now();
  if (animate_) thread_ = std::thread([this] { Run(); });
  return {};
}

void Spinner::SetStatus(const std::string& status) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
}

vandrel::Error Spinner::Stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  return StopLocked(lock);
}

vandrel::Error Spinner::StopLocked(std::unique_lock<std::mutex>& lock) {
  if (!running_) return vandrel::NewError("spinner is not running");
  running_ = false;
  wake_.notify_all();
  if (thread_.joinable()) {
    std::thread thread = std::move(thread_);
    // Run must retake the mutex to leave its wait, so joining while holding it would deadlock.
    lock.unlock();
    thread.join();
    lock.lock();
    // Erased only after the join, so no late frame can land behind it.
    Write(Stream::Err, kEraseLine);
  }
  return {};
}

void Spinner::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (std::size_t frame = 0; running_; frame = (frame + 1) % kFrames.size()) {
    std::string line(kEraseLine);
    line += Colorize(kFrames[frame], "96");
    line += " " + text_ + " (" + FormatElapsed(std::chrono::steady_clock::now() - started_) + ")";
    if (!status_.empty()) line += " - " + status_;
    Write(Stream::Err, line);
    // The wait releases the mutex for up to 100 ms, which lets SetStatus and Stop in. The
    // predicate ends it at once on a stop, even one signalled before the wait began.
    wake_.wait_for(lock, kFrameInterval, [this] { return !running_; });
  }
}

void Spinner::Finish(Level level, const std::string& text) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (running_) vandrel::BestEffort(StopLocked(lock));  // cosmetic: the result line follows
  }
  Write(Stream::Err, FormatLine(level, text));
}

void Spinner::Success(const std::string& text) { Finish(Level::Success, text); }
void Spinner::Fail(const std::string& text) { Finish(Level::Error, text); }
void Spinner::Warning(const std::string& text) { Finish(Level::Warning, text); }

}  // namespace message
