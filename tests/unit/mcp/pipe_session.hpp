#pragma once
// A server run on two pipes in this process, the way a client sees it: lines in, lines out. Every
// wait is bounded.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "mcp/server.hpp"
#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace mcp_test {

using namespace std::chrono_literals;

inline std::string Text(const nlohmann::json& value) { return vandrel::WriteJson(value).value; }

class PipeSession {
 public:
  explicit PipeSession(mcp::Server& server, vandrel::Context ctx = {}) {
    int in[2], out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    to_server_ = in[1];
    from_server_ = out[0];
    server_in_ = in[0];
    server_out_ = out[1];
    done_ = std::async(std::launch::async, [this, &server, ctx] {
      vandrel::Error err = server.Run(ctx, server_in_, server_out_);
      ::close(server_out_);
      ::close(server_in_);
      return err;
    });
  }
  ~PipeSession() {
    CloseInput();
    if (done_.valid()) done_.wait_for(5s);
    ::close(from_server_);
  }

  void Send(const std::string& line) { Write(line + "\n"); }
  void Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(to_server_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  void CloseInput() {
    if (to_server_ >= 0) ::close(to_server_);
    to_server_ = -1;
  }
  // Stops reading the server's output, so its next write fails.
  void CloseOutput() {
    ::close(from_server_);
    from_server_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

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
      pollfd fd{from_server_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[65536];
      ssize_t n = ::read(from_server_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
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
  int to_server_ = -1;
  int from_server_ = -1;
  int server_in_ = -1;
  int server_out_ = -1;
  std::string buffer_;
  std::future<vandrel::Error> done_;
  std::optional<vandrel::Error> result_;
};

}  // namespace mcp_test
