#pragma once
// The fake platform for tests: records every request and answers from per-test scripts keyed by
// method and path (without the query); anything unscripted gets 404, or what Otherwise() says. Safe
// to use from several threads.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fake_websocket.hpp"
#include "http_server.hpp"

namespace support {

class FakePlatform {
 public:
  using Handler = std::function<Answer(const RecordedRequest&)>;

  FakePlatform();
  // Listens on 127.0.0.1 (0: a free port).
  void Start(unsigned short port = 0) { server_.Start(port); }
  void Stop() { server_.Stop(); }
  unsigned short Port() const { return server_.Port(); }
  // "http://127.0.0.1:<port>", or https when the server speaks TLS.
  std::string Address() const;
  // The server underneath, for TLS, connections it ends and its counts (http_server.hpp).
  HttpServer& Server() { return server_; }
  const HttpServer& Server() const { return server_; }

  // The same answer every time.
  void Script(const std::string& method, const std::string& path, Answer answer);
  // An answer made per request.
  void Handle(const std::string& method, const std::string& path, Handler handler);
  // The answer to every request that no script or handler matches, in place of a bare 404.
  void Otherwise(Handler handler);

  // WebSocket streams on the same port; their upgrade requests are recorded with the others.
  FakeWebSocket& Streams() { return streams_; }

  // Forgets every script and every recorded request, so that one test can run case after case.
  void Reset();

  std::vector<RecordedRequest> Requests() const;
  // The latest request; fails the calling test when there is none.
  RecordedRequest Last() const;

 private:
  Answer Respond(const RecordedRequest& request);

  mutable std::mutex mu_;
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  Handler otherwise_;
  std::vector<RecordedRequest> requests_;
  FakeWebSocket streams_;
  HttpServer server_;
};

}  // namespace support
