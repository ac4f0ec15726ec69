#include "vandrel/connection_pool.hpp"

namespace vandrel {

namespace {

// Idle lanes kept beyond a burst of exchanges at once; more are closed when they come back. As many
// as the MCP server runs calls at once, so that its next burst finds every connection open and
// pays no new connection (over https, no new handshake) for any of its calls.
constexpr size_t kMaxIdleLanes = 64;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

ConnectionPool::ConnectionPool() {
  GlobalInit();
  share_ = curl_share_init();
  if (!share_) return;
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ConnectionPool*>(user)->locks_.at(data).lock();
  });
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) {
    static_cast<ConnectionPool*>(user)->locks_.at(data).unlock();
  });
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

ConnectionPool::~ConnectionPool() {
  for (CURLM* multi : idle_) curl_multi_cleanup(multi);
  if (share_) curl_share_cleanup(share_);
}

std::unique_ptr<ConnectionPool::Lane> ConnectionPool::Borrow() {
  CURLM* multi = nullptr;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!idle_.empty()) {
      multi = idle_.back();
      idle_.pop_back();
    }
  }
  if (!multi) multi = curl_multi_init();
  if (!multi) return nullptr;
  return std::make_unique<Lane>(*this, multi);
}

void ConnectionPool::GiveBack(CURLM* multi) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (idle_.size() < kMaxIdleLanes) {
      idle_.push_back(multi);
      return;
    }
  }
  curl_multi_cleanup(multi);
}

}  // namespace vandrel
