#pragma once
// The program's own HTTP clients for the calls outside the REST catalogue (identity provider,
// option requests, raw requests, update check): a transport that adds default headers the request
// lacks and may bound the whole exchange, body included, in time.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vandrel/http.hpp"

namespace api {

class CustomHttpTransport : public vandrel::HttpClient {
 public:
  std::shared_ptr<vandrel::HttpClient> Tripper;  // sends the request
  std::map<std::string, std::string> Headers;    // set where the request has none or an empty one
  std::chrono::milliseconds Timeout{0};          // zero: no limit

  // Sends a copy of `request`; the caller's request is never changed.
  vandrel::Result<vandrel::HttpResponse> Do(const vandrel::HttpRequest& request, const vandrel::Context& ctx) const override;
};

// An option of NewHttpClient, applied to the new transport.
using HttpConfig = std::function<void(CustomHttpTransport&)>;

HttpConfig WithTimeout(std::chrono::milliseconds timeout);

// A client on a curl transport of its own (its connections apart from the platform's client), with
// "User-Agent: Vandrel-CLI/<version>", the options
// applied in order: NewHttpClient({WithTimeout(1s)}).
std::shared_ptr<vandrel::HttpClient> NewHttpClient(const std::vector<HttpConfig>& options = {});

// The one shared client, without a time limit: callers put deadlines on their own requests.
std::shared_ptr<vandrel::HttpClient> DefaultHttpClient();

// "Vandrel-CLI/" followed by the version.
std::string UserAgent();

}  // namespace api
