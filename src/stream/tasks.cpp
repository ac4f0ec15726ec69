#include "stream/tasks.hpp"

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

void StopSignal::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (stopped_) return;
    stopped_ = true;
  }
  cv_.notify_all();
  wake_.Set();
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
