#pragma once
// Tasks started as a stream starts them, except one that is refused as a system without threads
// left refuses it, and a count of those started and of those whose body has returned: a caller
// that stops and joins what it started has the two equal by the time it returns.

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "base/error.hpp"
#include "base/result.hpp"
#include "stream/tasks.hpp"

namespace support {

class TaskStarts {
 public:
  // The `refused`-th start, counting from 1, fails.
  explicit TaskStarts(int refused) : refused_(refused) {}
  TaskStarts(const TaskStarts&) = delete;
  TaskStarts& operator=(const TaskStarts&) = delete;

  // Lives no longer than this object.
  stream::TaskStarter Starter() {
    return [this](std::function<void()> body) -> vandrel::Result<std::thread> {
      if (++calls_ == refused_) return {{}, vandrel::NewError("no thread left")};
      vandrel::Result<std::thread> started = stream::StartTask([this, body = std::move(body)] {
        body();
        ++ended_;
      });
      if (!started.err) ++started_;
      return started;
    };
  }
  int Started() const { return started_; }
  int Ended() const { return ended_; }

 private:
  const int refused_;
  std::atomic<int> calls_{0}, started_{0}, ended_{0};
};

}  // namespace support
