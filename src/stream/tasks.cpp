#include "stream/tasks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <thread>

namespace stream {

void LastError::Set(vandrel::Error err) {
  std::lock_guard<std::mutex> lock(mu_);
  err_ = std::move(err);
}

vandrel::Error LastError::Get() const {
  std::lock_guard<std::mutex> lock(mu_);
  return err_;
}

StopSignal::StopSignal() {
  if (::pipe2(pipe_, O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
}

StopSignal::~StopSignal() {
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void StopSignal::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (stopped_) return;
    stopped_ = true;
  }
  cv_.notify_all();
  // The pipe is never read: one byte keeps it readable for good.
  if (pipe_[1] >= 0) (void)!::write(pipe_[1], "x", 1);
}

bool StopSignal::Sleep(std::chrono::milliseconds period) {
  std::unique_lock<std::mutex> lock(mu_);
  return !cv_.wait_for(lock, period, [this] { return stopped_; });
}

std::thread StartKeepalive(std::shared_ptr<ws::SafeConn> conn, std::shared_ptr<StopSignal> stop,
                           std::chrono::milliseconds period) {
  return std::thread([conn, stop, period] {
    // A keepalive that cannot be written shows as a failed read on the session itself.
    while (stop->Sleep(period)) vandrel::BestEffort(conn->Write(ws::TextMessage, "F"));
  });
}

}  // namespace stream
