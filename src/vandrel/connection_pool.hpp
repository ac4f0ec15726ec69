#pragma once
// The connections one HTTP client keeps between its exchanges, so that a command of many requests,
// a wait and a whole server session pay one TCP connection and one TLS handshake per origin.
// An exchange borrows a lane (a curl multi handle, whose cache holds the connections the lane's
// last exchanges left open) for its whole run, so exchanges at once never share a connection; the
// lanes share TLS sessions and resolved names, so a new lane resumes its session. Safe from any
// number of threads.

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace vandrel {

class ConnectionPool {
 public:
  ConnectionPool();
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // A lane for one exchange, given back when it goes.
  class Lane {
   public:
    Lane(ConnectionPool& pool, CURLM* multi) : pool_(pool), multi_(multi) {}
    ~Lane() { pool_.GiveBack(multi_); }
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;
    CURLM* Multi() const { return multi_; }

   private:
    ConnectionPool& pool_;
    CURLM* multi_;
  };

  // Null lane when curl cannot make one.
  std::unique_ptr<Lane> Borrow();
  // For every easy handle of the client's exchanges.
  CURLSH* Share() const { return share_; }

 private:
  void GiveBack(CURLM* multi);

  CURLSH* share_;
  // One lock per kind of data the share holds, as curl asks.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  std::mutex mu_;
  std::vector<CURLM*> idle_;  // the most recently used last
};

}  // namespace vandrel
