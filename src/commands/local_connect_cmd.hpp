#pragma once
// "vandrel local-connect" (alias "port-forward"): a local TCP listener whose every connection is
// relayed to a port of a running component over a port-forward stream of its own.

#include <memory>
#include <optional>

#include "cli/command.hpp"
#include "commands/device_listener.hpp"
#include "vandrel/error.hpp"
#include "vandrel/http.hpp"
#include "vandrel/model_port_forward_request.hpp"
#include "vandrel/model_port_forward_response.hpp"

namespace commands {

extern cli::Command LocalConnectCmd;

// Registers the command's flags; once per process, after the configuration is loaded (the
// project flag's default) and before the command line is parsed.
void InitLocalConnect();

struct PortForwardResult {
  std::optional<vandrel::PortForwardResponse> result;
  std::optional<vandrel::HttpResponse> response;
  vandrel::Error err;
};

// Asks for a port-forward stream to `component`, each attempt within 10 seconds. After a 401 or
// no answer at all it logs in again from the stored session (never with the device login) and
// tries once more, while `retries` lasts; a failed login ends the process. The login and the
// change of the API session's credentials are made under one lock that every connection's
// request respects, so no request goes out with half-changed credentials.
PortForwardResult portForwardAuthWrapper(const vandrel::PortForwardRequest& request, int retries);

// Serves one accepted connection from the client port `clientPort`: the request, the stream and
// the relay; the connection is closed on every way out.
void handleClients(std::shared_ptr<LocalConn> conn, int clientPort, const vandrel::PortForwardRequest& request);

}  // namespace commands
