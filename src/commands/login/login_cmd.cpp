/*
 * Runs the device login and turns each kind of failure into its own message. The endpoint comes
 * from the flag or, when that is empty, from the active configuration. `runLogin` returns no error
 * itself, as failures are dealt with inside `login`, so the flag must be parsed before it runs.
 */
#include "commands/login/login_cmd.hpp"

#include "auth/authenticator.hpp"
#include "auth/errors.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/config_active.hpp"
#include "utils/exit.hpp"

namespace login {

namespace {

// `target` is a copy, so the fallback leaves the flag's variable untouched. The specific error
// types are tested first; the general check at the end takes whatever is left.
void login(std::string target) {
  if (target.empty()) target = utils::GetActiveEndpoint();
  vandrel::Error err = auth::NewAuthenticator(target).WithDeviceFlow().Authenticate();
  if (!err) return;
  // A failed login must not look like a successful one to a script.
  if (err.As<auth::InvalidTokenError>()) {
    message::Error("Invalid token, please login again");
    utils::Exit(1);
  }
  if (err.As<auth::DeviceFlowError>()) {
    message::Error("Device Flow Error:", err);
    utils::Exit(1);
  }
  if (err.As<auth::InvalidEndpointError>()) middleware::ExitUnreachableEndpoint();
  utils::CheckErr(err, "Unknown error occurred", false, true);
}

vandrel::Error runLogin(cli::Command&, const cli::Args&) {
  login(endpoint);
  return {};
}

}  // namespace

std::string endpoint;

cli::Command LoginCmd{{
    .use = "login",
    .short_help = "Login to Vandrel",
    .example = "  vandrel login --endpoint https://api.vandrel.example/v1",
    .annotations = {{"command", "login"}},
    .pre_run = middleware::Config,
    .run = runLogin,
}};

void Init() { LoginCmd.Flags().String(&endpoint, "endpoint", "", "", "Vandrel API endpoint URI to connect to"); }

}  // namespace login
