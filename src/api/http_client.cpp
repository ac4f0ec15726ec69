#include "api/http_client.hpp"

#include "internal/version/version.hpp"
#include "vandrel/curl_client.hpp"

namespace api {

namespace {

// The identity provider and the other calls outside the catalogue keep connections of their own,
// apart from the platform's; never destroyed, as the platform's client.
std::shared_ptr<vandrel::HttpClient> OwnTransport() {
  static const std::shared_ptr<vandrel::HttpClient> transport(new vandrel::CurlHttpClient(), [](vandrel::HttpClient*) {});
  return transport;
}

}  // namespace

vandrel::Result<vandrel::HttpResponse> CustomHttpTransport::Do(const vandrel::HttpRequest& request, const vandrel::Context& ctx) const {
  vandrel::HttpRequest copy = request;
  for (const auto& [name, value] : Headers) {
    if (vandrel::HeaderValue(copy.headers, name).empty()) vandrel::SetHeader(copy.headers, name, value);
  }
  // The exchange reads the whole body before it returns, so a deadline on it covers the body too.
  vandrel::Context scoped = Timeout.count() > 0 ? ctx.WithTimeout(Timeout) : ctx;
  copy.context = scoped;
  return Tripper->Do(copy, scoped);
}

HttpConfig WithTimeout(std::chrono::milliseconds timeout) {
  return [timeout](CustomHttpTransport& transport) { transport.Timeout = timeout; };
}

std::shared_ptr<vandrel::HttpClient> NewHttpClient(const std::vector<HttpConfig>& options) {
  auto transport = std::make_shared<CustomHttpTransport>();
  transport->Tripper = OwnTransport();
  transport->Headers = {{"User-Agent", UserAgent()}};
  for (const HttpConfig& option : options) option(*transport);
  return transport;
}

std::shared_ptr<vandrel::HttpClient> DefaultHttpClient() {
  static const std::shared_ptr<vandrel::HttpClient> client = NewHttpClient();
  return client;
}

std::string UserAgent() { return "Vandrel-CLI/" + version::Version(); }

}  // namespace api
