#pragma once
// A server run on two pipes in this process, the way a client sees it: lines in, lines out. Every
// wait is bounded.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "mcp/server.hpp"
#include "support/pipe_ends.hpp"
#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace mcp_test {

using namespace std::chrono_literals;

inline std::string Text(const nlohmann::json& value) { return vandrel::WriteJson(value).value; }

class PipeSession {
 public:
  explicit PipeSession(mcp::Server& server, vandrel::Context ctx = {}) {
    done_ = std::async(std::launch::async, [this, &server, ctx] {
      vandrel::Error err = server.Run(ctx, in_.ReadEnd(), out_.WriteEnd());
      out_.CloseWrite();
      in_.CloseRead();
      return err;
    });
  }
  ~PipeSession() {
    CloseInput();
    if (done_.valid()) done_.wait_for(5s);
  }

  void Send(const std::string& line) { Write(line + "\n"); }
  void Write(const std::string& bytes) { in_.Write(bytes); }
  void CloseInput() { in_.CloseWrite(); }
  // Stops reading the server's output, so its next write fails.
  void CloseOutput() { out_.CloseRead(); }

  // The next line the server wrote, raw; nullopt after `timeout` or at the end of its output.
  std::optional<std::string> NextLine(std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      std::optional<std::string> chunk = out_.ReadWithin(left);
      if (!chunk) continue;
      if (chunk->empty()) return std::nullopt;
      buffer_ += *chunk;
    }
  }
  // The next line as JSON; a test failure when there is none or it is not JSON.
  nlohmann::json Next(std::chrono::milliseconds timeout = 5s) {
    std::optional<std::string> line = NextLine(timeout);
    if (!line) {
      ADD_FAILURE() << "no message from the server";
      return nullptr;
    }
    vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(*line);
    EXPECT_FALSE(parsed.err) << *line;
    return parsed.value;
  }
  // Sends a request and returns the next message (the answer when nothing else is in flight).
  nlohmann::json Call(const std::string& line) {
    Send(line);
    return Next();
  }
  void Initialize() {
    nlohmann::json reply = Call(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
    EXPECT_TRUE(reply.contains("result")) << Text(reply);
    Send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  }

  // What Run returned; nullopt when it has not returned within `timeout`.
  std::optional<vandrel::Error> Ended(std::chrono::milliseconds timeout = 5s) {
    if (result_) return result_;
    if (done_.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    result_ = done_.get();
    return result_;
  }

 private:
  support::PipeEnds in_;  // the client writes, the server reads
  support::PipeEnds out_;  // the server writes, the client reads
  std::string buffer_;
  std::future<vandrel::Error> done_;
  std::optional<vandrel::Error> result_;
};

}  // namespace mcp_test
