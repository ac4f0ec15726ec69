#include "stream/tasks.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <thread>
#include <utility>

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

vandrel::Result<std::thread> StartTask(std::function<void()> body) {
  try {
    return {std::thread([body = std::move(body)] {
              // A body that fails by exception (no memory left) ends its own task, not the process.
              try {
                body();
              } catch (const std::exception&) {
              }
            }),
            {}};
  } catch (const std::exception& e) {
    // std::system_error for a thread the system refuses, std::bad_alloc for its state.
    return {{}, vandrel::NewError(std::string("cannot start a task: ") + e.what())};
  }
}

ConnectionTasks::ConnectionTasks() : gate_(std::make_shared<Gate>()) {}

ConnectionTasks::~ConnectionTasks() {
  std::lock_guard<std::mutex> lock(threadsMu_);
  for (std::thread& thread : threads_) thread.detach();
}

vandrel::Error ConnectionTasks::Start(std::function<void()> body) {
  std::lock_guard<std::mutex> lock(threadsMu_);
  JoinOver();
  vandrel::Result<std::thread> started = StartTask([gate = gate_, body = std::move(body)] {
    // A body that fails by exception passes the gate all the same.
    try {
      body();
    } catch (const std::exception&) {
    }
    std::unique_lock<std::mutex> passing(gate->mu);
    gate->never.wait(passing, [&] { return !gate->closed; });
    gate->over.push_back(std::this_thread::get_id());
  });
  if (started.err) return started.err;
  threads_.push_back(std::move(started.value));
  return {};
}

void ConnectionTasks::Close() {
  std::lock_guard<std::mutex> lock(threadsMu_);
  {
    std::lock_guard<std::mutex> closing(gate_->mu);
    gate_->closed = true;
  }
  JoinOver();
}

void ConnectionTasks::JoinOver() {
  std::vector<std::thread::id> over;
  {
    std::lock_guard<std::mutex> lock(gate_->mu);
    over.swap(gate_->over);
  }
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (std::find(over.begin(), over.end(), it->get_id()) == over.end()) {
      ++it;
      continue;
    }
    it->join();
    it = threads_.erase(it);
  }
}

vandrel::Result<std::thread> StartKeepalive(std::shared_ptr<ws::SafeConn> conn, std::shared_ptr<StopSignal> stop,
                                            std::chrono::milliseconds period, const TaskStarter& start) {
  return start([conn, stop, period] {
    // A keepalive that cannot be written shows as a failed read on the session itself.
    while (stop->Sleep(period)) vandrel::BestEffort(conn->Write(ws::TextMessage, "F"));
  });
}

}  // namespace stream
