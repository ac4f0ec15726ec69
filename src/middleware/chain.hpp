#pragma once
// The pre-run steps of commands. Commands that must work without a login run `Config`, which
// stops the command when the configuration file is there but cannot be read. A command that calls
// the platform runs `Chain`: the same check, the login (skipped with an access key), then the API
// session.

#include "cli/command.hpp"
#include "base/error.hpp"

namespace middleware {

vandrel::Error Chain(cli::Command& command, const cli::Args& args);
vandrel::Error Config(cli::Command& command, const cli::Args& args);

// Uses the stored session, or starts the device login when there is none or it has expired; a
// failed device login is shown and the command goes on. An invalid or unreachable endpoint is
// the failure UnreachableEndpoint.
vandrel::Error AuthenticationMiddleware(cli::Command& command, const cli::Args& args);
// Makes the API session with the endpoint and credentials of this moment.
vandrel::Error APIClientMiddleware(cli::Command& command, const cli::Args& args);

// The endpoint error line and its hint, as a failure that ends the run with status 1.
vandrel::Error UnreachableEndpoint();

}  // namespace middleware
