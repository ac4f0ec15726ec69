#pragma once
// The HTTP client of the platform, on libcurl: one easy handle per exchange, redirects followed by
// this code so that credentials never cross to another origin, proxies from the environment.

#include <chrono>
#include <memory>

#include "vandrel/http.hpp"

namespace vandrel {

class CurlHttpClient : public HttpClient {
 public:
  // `timeLimit` covers the whole exchange, redirects and reading the body included; zero: none.
  explicit CurlHttpClient(std::chrono::milliseconds timeLimit = std::chrono::milliseconds(0)) : limit_(timeLimit) {}
  HttpResult Do(const HttpRequest& request, const Context& ctx) const override;

 private:
  std::chrono::milliseconds limit_;
};

// The shared default instance: no overall time limit.
std::shared_ptr<HttpClient> PlatformDefaultClient();

}  // namespace vandrel
