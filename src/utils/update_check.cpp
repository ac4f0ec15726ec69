#include "utils/update_check.hpp"

#include <chrono>

#include "internal/version/version.hpp"
#include "message/printers.hpp"
#include "utils/check.hpp"
#include "api/http_client.hpp"
#include "utils/semver.hpp"

namespace utils {

namespace {
std::string WithV(const std::string& version) { return version.rfind('v', 0) == 0 ? version : "v" + version; }
}  // namespace

void CheckForUpdate() { CheckForUpdate(version::Version(), version::DownloadSite()); }

void CheckForUpdate(const std::string& current, const std::string& site) {
  if (current == "local-dev") {
    message::Debug("Skipping update check due to current version: " + current);
    return;
  }
  message::Debug("Checking for update...");
  // One second covers the whole exchange, body included: a slow site must not hold up the command.
  auto client = api::NewHttpClient({api::WithTimeout(std::chrono::seconds(1))});
  vandrel::HttpRequest request;
  request.method = "GET";
  request.url = site + "/cli/latest-version";
  vandrel::Result<vandrel::HttpResponse> sent = client->Do(request, vandrel::Context());
  if (sent.err) {
    CheckErr(sent.err, "Failed to get latest CLI version");
    return;
  }
  // The body as it stands, whatever the status: a version with a line break after it is invalid.
  std::string latest = WithV(sent.value.body);
  if (CompareSemver(latest, WithV(current)) > 0) {
    message::Info("A new version of Vandrel CLI is available: " + latest +
                  "\nYou can update by following the instructions here: " + site + "/cli");
  }
}

}  // namespace utils
