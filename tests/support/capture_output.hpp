#pragma once
// Captures the exact bytes the printers write to standard output and error for the life of the
// object, and restores the process's own streams afterwards.

#include <mutex>
#include <string>

#include "message/output.hpp"

namespace testing_support {

class CapturedOutput {
 public:
  CapturedOutput() {
    message::SetSink(message::Stream::Out, [this](std::string_view b) { Append(out_, b); });
    message::SetSink(message::Stream::Err, [this](std::string_view b) { Append(err_, b); });
  }
  ~CapturedOutput() {
    message::SetSink(message::Stream::Out, nullptr);
    message::SetSink(message::Stream::Err, nullptr);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  std::string Out() {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_;
  }
  std::string Err() {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_;
  }
  // How many writes reached standard output.
  int OutWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_writes_;
  }

 private:
  void Append(std::string& to, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    to += bytes;
    if (&to == &out_) ++out_writes_;
  }

  std::mutex mutex_;
  std::string out_;
  std::string err_;
  int out_writes_ = 0;
};

}  // namespace testing_support
