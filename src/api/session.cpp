#include "api/session.hpp"

#include <atomic>
#include <mutex>

#include "message/printers.hpp"
#include "utils/config_active.hpp"
#include "utils/http_client.hpp"
#include "vandrel/curl_client.hpp"

namespace api {

namespace {

std::mutex apiLock;
std::atomic<bool> apiMade{false};
std::shared_ptr<vandrel::APIClient> apiSingleton;  // written once, under apiLock, before apiMade

}  // namespace

std::shared_ptr<vandrel::APIClient> API() {
  if (apiMade.load(std::memory_order_acquire)) return apiSingleton;
  std::lock_guard<std::mutex> lock(apiLock);
  if (apiMade.load(std::memory_order_relaxed)) return apiSingleton;

  utils::ConfigStore& store = utils::Config();
  auto cfg = vandrel::NewConfiguration();
  cfg->UserAgent = utils::UserAgent();
  cfg->Debug = false;
  cfg->Servers = {vandrel::ServerConfiguration{
      utils::GetActiveEndpoint(store), "The endpoint for the Vandrel Engine REST API based on the active endpoint", {}}};
  cfg->OperationServers.clear();
  cfg->DefaultHeader = {
      {"Authorization", store.GetString("token.token_type") + " " + store.GetString("token.access_token")},
      {"Content-Type", "application/json"},
      {"Accept", "application/json"},
  };
  cfg->HTTPClient = vandrel::PlatformDefaultClient();
  apiSingleton = vandrel::NewAPIClient(cfg);
  apiMade.store(true, std::memory_order_release);
  message::Debug("API Client created");
  return apiSingleton;
}

}  // namespace api
