#pragma once
// The relay of one local connection over its port-forward stream: raw bytes both ways, at most
// 1,024 bytes per message to the platform, and the keepalive.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "stream/listener.hpp"
#include "stream/tasks.hpp"
#include "ws/safe_conn.hpp"

namespace stream {

struct RelayOptions {
  std::chrono::milliseconds keepalive{10000};
  DebugLog debug;
  TaskStarter start = StartTask;  // a test's own refuses a start
};

// Runs the local-to-remote loop on the calling task, with the remote-to-local task and the
// keepalive beside it; returns when the connection has ended, with the stream and the local
// connection both closed. When the platform ends the stream, the local connection is closed so
// that its client sees the end. A task that cannot start ends the connection at once, what had
// started stopped and joined; its failure is the result, and the relay's own end is none.
vandrel::Error Relay(const std::shared_ptr<ws::SafeConn>& conn, const std::function<void()>& closeStream,
                     const std::shared_ptr<LocalConn>& local, int clientPort, const std::string& component,
                     const RelayOptions& options = {});

}  // namespace stream
