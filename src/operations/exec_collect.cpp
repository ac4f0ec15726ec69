// One exec session of an agent: read the stream to its end and keep what the command wrote. The
// reader blocks in the network read, so a watcher task is what ends the session when the context
// does: it drops the connection, and the blocked read returns.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "operations/exec_collect.hpp"
#include "base/context.hpp"
#include "stream/exec_channels.hpp"
#include "ws/errors.hpp"
#include "ws/safe_conn.hpp"

namespace operations {

namespace {

class Watcher {
 public:
  Watcher(const Ctx& ctx, std::function<void()> close)
      : thread_([this, ctx, close = std::move(close)] { Watch(ctx, close); }) {}
  // Ends the watch; the connection is then closed by the session itself.
  ~Watcher() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      finishing_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void Watch(const Ctx& ctx, const std::function<void()>& close) {
    std::unique_lock<std::mutex> lock(mu_);
    std::stop_token stop = ctx.StopToken();
    auto finishing = [this] { return finishing_; };
    if (auto deadline = ctx.Deadline()) {
      wake_.wait_until(lock, stop, *deadline, finishing);
    } else {
      wake_.wait(lock, stop, finishing);
    }
    if (!finishing_) close();
  }

  std::mutex mu_;
  std::condition_variable_any wake_;
  bool finishing_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

Result<ExecSessionResult> collectExecOutput(const Ctx& ctx, const std::string& address) {
  auto [url, err] = ws::ParseURL(address);
  if (err) return {std::nullopt, err};
  if (vandrel::Error done = ctx.Err()) return {std::nullopt, done};
  ws::RoundTripResult opened = ws::RoundTrip(url);
  if (opened.err) return {std::nullopt, opened.err};

  ExecSessionResult result;
  std::string out, errors;
  auto finish = [&](std::string platformError) {
    result.SetStdout(std::move(out));
    result.SetStderr(std::move(errors));
    if (!platformError.empty()) result.SetError(std::move(platformError));
    return Result<ExecSessionResult>{std::move(result), vandrel::Error()};
  };
  auto fail = [](vandrel::Error e) { return Result<ExecSessionResult>{std::nullopt, std::move(e)}; };

  // Every way out drops the connection, without a close message; the watcher, made after it,
  // is gone by then.
  struct CloseOnExit {
    std::function<void()> close;
    ~CloseOnExit() { close(); }
  } closeOnExit{opened.close};
  Watcher watcher(ctx, opened.close);
  for (;;) {
    ws::ReadResult message = opened.conn->Conn->ReadMessage();
    if (message.err) {
      if (ws::IsNormalEnd(message.err)) return finish("");
      if (vandrel::Error done = ctx.Err()) return fail(done);
      return fail(message.err);
    }
    if (message.type != ws::BinaryMessage) {
      return fail(vandrel::NewError("received unexpected websocket message type " + std::to_string(message.type)));
    }
    if (message.data.empty()) continue;
    const unsigned char channel = static_cast<unsigned char>(message.data[0]);
    std::string_view rest = std::string_view(message.data).substr(1);
    switch (channel) {
      case stream::kExecStdout: out += rest; break;
      case stream::kExecStderr: errors += rest; break;
      case stream::kExecServerError: return finish(std::string(rest));
      default: return fail(vandrel::NewError("received unknown exec stream type " + std::to_string(channel)));
    }
  }
}

}  // namespace operations
