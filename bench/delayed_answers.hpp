#pragma once
// An HTTP/1.1 server on 127.0.0.1 that answers every request with the same prepared bytes after a
// fixed delay, for the benchmarks of requests at once. One thread serves every connection on
// timers, so a burst of new connections is accepted as fast as they come: the test platform starts
// a thread per connection, which costs a good part of a millisecond each on some machines and would
// count against the client measured. Connections are kept while the client keeps them.

#include <chrono>
#include <memory>
#include <string>

namespace bench {

class DelayedAnswers {
 public:
  // `body` is sent as application/json with status 200.
  DelayedAnswers(std::string body, std::chrono::milliseconds delay);
  ~DelayedAnswers();
  DelayedAnswers(const DelayedAnswers&) = delete;
  DelayedAnswers& operator=(const DelayedAnswers&) = delete;

  // "http://127.0.0.1:<port>".
  std::string Address() const;
  // Connections accepted so far.
  int Connections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
