/*
 * Builds a session's REST client from its configuration store and changes that client's
 * credentials on a login. Client makes it under a mutex and keeps it, so a later change of the
 * endpoint in the store does not reach it. Renew is the path by which a new "Authorization" value
 * does.
 */
#include "api/session.hpp"

#include "api/endpoint.hpp"
#include "message/printers.hpp"
#include "utils/settings/config_keys.hpp"
#include "api/http_client.hpp"
#include "vandrel/curl_client.hpp"

namespace api {

namespace {

// The transport of a session without an endpoint: no request can be formed, and each one fails
// with the error that says why.
class NoEndpointClient : public vandrel::HttpClient {
 public:
  explicit NoEndpointClient(vandrel::Error err) : err_(std::move(err)) {}
  vandrel::Result<vandrel::HttpResponse> Do(const vandrel::HttpRequest&, const vandrel::Context&) const override {
    return {{}, err_};
  }

 private:
  vandrel::Error err_;
};

}  // namespace

std::shared_ptr<vandrel::APIClient> Session::Client() {
  std::lock_guard<std::mutex> lock(making_);
  if (client_) return client_;
  vandrel::Result<std::string> endpoint = RequestEndpoint(store_);
  auto cfg = vandrel::NewConfiguration();
  cfg->UserAgent = UserAgent();
  cfg->Debug = false;
  cfg->Servers = {vandrel::ServerConfiguration{
      endpoint.value, "The endpoint for the Vandrel Engine REST API based on the active endpoint", {}}};
  cfg->OperationServers.clear();
  cfg->DefaultHeader = {
      {"Authorization", utils::AuthorizationHeader(store_)},
      {"Content-Type", "application/json"},
      {"Accept", "application/json"},
  };
  // Client has no way to return an error, so a failed endpoint lookup is kept in the transport and
  // comes back from each request.
  if (endpoint.err) {
    cfg->HTTPClient = std::make_shared<NoEndpointClient>(endpoint.err);
  } else {
    cfg->HTTPClient = vandrel::PlatformDefaultClient();
  }
  client_ = vandrel::NewAPIClient(cfg);
  message::Debug("API Client created");
  return client_;
}

vandrel::Error Session::Renew(const std::function<vandrel::Error()>& login) {
  std::shared_ptr<vandrel::APIClient> client = Client();
  // Client locks making_ and releases it before this lock is taken, the order WithClient also
  // follows. The login runs under the exclusive lock, so it must not call WithClient on this
  // session: it would wait for itself.
  std::unique_lock<std::shared_mutex> changing(renewing_);
  if (vandrel::Error err = login()) return err;
  client->GetConfig()->AddDefaultHeader("Authorization", utils::AuthorizationHeader(store_));
  return {};
}

Session& ProcessSession() {
  static Session session(utils::Config(), DefaultHttpClient());
  return session;
}

std::shared_ptr<vandrel::APIClient> API() { return ProcessSession().Client(); }

}  // namespace api
