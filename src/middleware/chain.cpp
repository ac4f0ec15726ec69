#include "middleware/chain.hpp"

#include <array>

#include "api/session.hpp"
#include "auth/authenticator.hpp"
#include "auth/errors.hpp"
#include "message/printers.hpp"
#include "middleware/config_init.hpp"
#include "utils/check.hpp"
#include "utils/settings/config_active.hpp"
#include "utils/settings/config_keys.hpp"

namespace middleware {

namespace {
using Step = vandrel::Error (*)(cli::Command&, const cli::Args&);
constexpr std::array<Step, 2> middlewareChain = {AuthenticationMiddleware, APIClientMiddleware};
}  // namespace

vandrel::Error Chain(cli::Command& command, const cli::Args& args) {
  if (vandrel::Error err = Config(command, args)) return err;
  for (Step step : middlewareChain) {
    if (vandrel::Error err = step(command, args)) return err;
  }
  return {};
}

// A file that is there but cannot be read holds the endpoint and the login: without it every other
// failure would point elsewhere.
vandrel::Error Config(cli::Command&, const cli::Args&) { return UnreadableConfigFile(utils::Config()); }

vandrel::Error AuthenticationMiddleware(cli::Command&, const cli::Args&) {
  std::string endpoint = utils::GetActiveEndpoint();
  if (utils::Config().GetString(utils::keys::kTokenType) == utils::keys::kAccessKeyType) {
    message::Debug("Access key found, skipping authentication");
    return {};
  }
  vandrel::Error err = auth::NewAuthenticator(endpoint).Authenticate();
  if (!err) return {};
  // A renewal that could not be sent stops the command.
  if (err.As<utils::FatalError>()) return err;
  if (err.As<auth::NoPermissionError>() || err.As<auth::InvalidSessionError>()) {
    message::Error(err);
    // The second attempt only reports: even an endpoint failure here lets the command go on.
    if (vandrel::Error again = auth::NewAuthenticator(endpoint).WithDeviceFlow().Authenticate()) message::Error(again);
    return {};
  }
  if (err.As<auth::InvalidEndpointError>()) return UnreachableEndpoint();
  utils::CheckErr(err, "Unknown error occurred");
  return {};
}

vandrel::Error APIClientMiddleware(cli::Command&, const cli::Args&) {
  api::API();
  return {};
}

vandrel::Error UnreachableEndpoint() {
  return vandrel::MakeError<utils::Hinted>("Cannot reach endpoint. Please provide a valid API endpoint URL",
                                           std::vector<std::string>{"vandrel login --endpoint <URI>"});
}

}  // namespace middleware
