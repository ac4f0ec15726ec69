/*
 * Logs in with the device flow against one endpoint and turns the known kinds of failure into
 * messages for the user. AddLogin ties --endpoint to the same options object the command's handler
 * is built on. When the command runs, runLogin picks the endpoint, authenticates against it and
 * tests the error's type, one kind after another.
 */
#include "commands/root/login.hpp"

#include "auth/authenticator.hpp"
#include "auth/errors.hpp"
#include "commands/handler.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/settings/config_active.hpp"

namespace commands::root {

namespace {

LoginOptions loginOptions;

cli::Command loginCmd{{
    .use = "login",
    .short_help = "Login to Vandrel",
    .example = "  vandrel login --endpoint https://api.vandrel.example/v1",
    .annotations = {{"command", "login"}},
    .pre_run = middleware::Config,
    .run = Handle(loginOptions, runLogin),
}};

}  // namespace

vandrel::Error runLogin(Env& env, const LoginOptions& options) {
  // An empty value counts as not given, so --endpoint "" also falls back to the active endpoint.
  const std::string target = options.endpoint.empty() ? utils::GetActiveEndpoint(env.store) : options.endpoint;
  vandrel::Error err = auth::Authenticator(target, env.store).WithDeviceFlow().Authenticate();
  if (!err) return {};
  // A failed login must not look like a successful one to a script.
  if (err.As<utils::FatalError>()) return err;
  if (err.As<auth::InvalidTokenError>()) return vandrel::NewError("Invalid token, please login again");
  if (err.As<auth::DeviceFlowError>()) return vandrel::WrapPrefix("Device Flow Error", err);
  if (err.As<auth::InvalidEndpointError>()) return middleware::UnreachableEndpoint();
  // Reached only when the error is none of the kinds tested above.
  utils::CheckErr(err, "Unknown error occurred");
  return {};
}

void AddLogin(cli::Command& root) {
  loginCmd.Flags().String(&loginOptions.endpoint, "endpoint", "", "", "Vandrel API endpoint URI to connect to");
  root.AddCommand(loginCmd);
}

}  // namespace commands::root
