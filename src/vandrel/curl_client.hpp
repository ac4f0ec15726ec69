#pragma once
// The HTTP client of the platform, on libcurl: one easy handle per exchange on the connections the
// client keeps (vandrel/connection_pool.hpp), redirects followed by this code so that credentials
// never cross to another origin, proxies from the environment, trust as vandrel/trust_store.hpp.

#include <chrono>
#include <memory>

#include "vandrel/http.hpp"

namespace vandrel {

class ConnectionPool;

class CurlHttpClient : public HttpClient {
 public:
  // `timeLimit` covers the whole exchange, redirects and reading the body included; zero: none.
  explicit CurlHttpClient(std::chrono::milliseconds timeLimit = std::chrono::milliseconds(0));
  Result<HttpResponse> Do(const HttpRequest& request, const Context& ctx) const override;

 private:
  std::chrono::milliseconds limit_;
  std::shared_ptr<ConnectionPool> pool_;
};

// The platform's client, one per process, so that every exchange with the platform shares its
// connections: no overall time limit.
std::shared_ptr<HttpClient> PlatformDefaultClient();

}  // namespace vandrel
