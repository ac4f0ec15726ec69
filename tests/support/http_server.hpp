#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread per connection, every wait bounded by
// Stop(), which closes every socket and joins every thread. It may speak TLS, and counts the
// connections and handshakes it served, so that tests see how a client keeps its connections.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/socket.hpp"
#include "vandrel/http.hpp"

namespace support {

struct RecordedRequest {
  std::string method;
  std::string target;  // as received: path and query, nothing decoded
  std::string path;    // the target before "?"
  vandrel::Headers headers;
  std::string body;

  std::vector<std::string> HeaderValues(const std::string& name) const { return vandrel::HeaderValues(headers, name); }
  std::string Header(const std::string& name) const { return vandrel::HeaderValue(headers, name); }
};

struct Answer {
  int status = 200;
  vandrel::Headers headers;
  std::string body;
  std::chrono::milliseconds delay{0};  // waited before answering; Stop() cuts it short
  std::string reason;                  // empty: the standard phrase

  static Answer Json(int status, std::string body) {
    return Answer{status, {{"Content-Type", "application/json"}}, std::move(body), std::chrono::milliseconds(0), ""};
  }
};

// A connection asking for a WebSocket upgrade, handed over whole (defined in upgrade.hpp).
struct Upgrade;

class HttpServer {
 public:
  using Respond = std::function<Answer(const RecordedRequest&)>;
  // Returns true when it took the connection over; otherwise the request is answered as usual.
  using UpgradeHandler = std::function<bool(const RecordedRequest&, Upgrade&)>;

  explicit HttpServer(Respond respond);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Before Start: speaks TLS with a self-signed certificate for 127.0.0.1, written as PEM to
  // `pemPath` for clients to trust (no WebSocket upgrades then).
  void UseTls(const std::string& pemPath);
  bool Tls() const;
  // How the server ends a connection that the client would keep, without a word in the answers:
  // right after each answer, or when the next request comes on it (read, never answered).
  enum class Closing { Never, AfterAnswer, AtNextRequest };
  // Before Start.
  void CloseConnections(Closing closing) { closing_ = closing; }
  // Listens on 127.0.0.1:`port` (0: a free port).
  void Start(unsigned short port = 0);
  void Stop();
  unsigned short Port() const { return port_; }
  void OnUpgrade(UpgradeHandler handler) { upgrade_ = std::move(handler); }

  int Connections() const { return connections_; }
  int TlsHandshakes() const { return handshakes_; }
  int ResumedHandshakes() const { return resumed_; }

 private:
  struct Impl;
  void Serve(vandrel::Socket fd);
  // The requests of one connection, on its plain or TLS stream (defined beside Serve).
  template <class Stream, class Socket>
  void ServeRequests(Stream& stream, Socket& socket);
  // Waits `delay` unless the server stops first; true when it stopped.
  bool WaitOrStop(std::chrono::milliseconds delay);

  Respond respond_;
  UpgradeHandler upgrade_;
  std::unique_ptr<Impl> impl_;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  Closing closing_ = Closing::Never;
  std::atomic<int> connections_{0}, handshakes_{0}, resumed_{0};
  std::mutex mu_;
  std::condition_variable stopped_;
  std::vector<vandrel::Socket> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace support
