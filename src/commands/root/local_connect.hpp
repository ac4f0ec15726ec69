#pragma once
// "vandrel local-connect" (alias "port-forward"): a local TCP listener whose every connection is
// relayed to a port of a running component over a port-forward stream of its own.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "stream/listener.hpp"
#include "vandrel/http.hpp"
#include "vandrel/model_port_forward_request.hpp"
#include "vandrel/model_port_forward_response.hpp"

namespace commands::root {

struct LocalConnectOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  // The component, then the optional "[[<host-address>:]<host-port>:]<component-port>".
  std::vector<std::string> args;
};

// Serves connections until the process is interrupted, or until a connection's failure (a
// platform message, a failed login) ends the command.
vandrel::Error runLocalConnect(Env& env, const LocalConnectOptions& options);

void AddLocalConnect(cli::Command& root);

struct PortForwardResult {
  std::optional<vandrel::PortForwardResponse> result;
  std::optional<vandrel::HttpResponse> response;
  vandrel::Error err;
  // The failed login of a renewal ("Failed to refresh token: ..."); nothing was sent again.
  vandrel::Error loginErr;
};

// What a connection asks for: the component and the request body.
struct ForwardTarget {
  std::string project, stage, component;
  vandrel::PortForwardRequest request;
};

// Asks for a port-forward stream to the target, each attempt within 10 seconds. After a 401 or
// no answer at all it logs in again from the stored session (never with the device login) and
// tries once more, while `retries` lasts; a failed login is the result's loginErr. The login and the change of the session's credentials are one renewal of
// the session, which every connection's request waits for.
PortForwardResult portForwardAuthWrapper(Env& env, const ForwardTarget& target, int retries);

// What a connection tells the command about itself beside its end.
struct ConnectionReports {
  // Called once its stream is open.
  std::function<void()> relaying;
  // Its stream could not be opened (a dial, a proxy or a certificate failure): the cause.
  std::function<void(const vandrel::Error&)> streamFailed;
  // Its stream is open, but the relay's tasks could not all start.
  std::function<void(const vandrel::Error&)> tooFewTasks;
};

// Serves one accepted connection from the client port `clientPort`: the request, the stream and
// the relay; the connection is closed on every way out. Only a failure that must end the command
// (a session that cannot be renewed, or that is refused once renewed) is returned; a stream that
// cannot be opened and a relay that cannot start go to `reports`, and any other failure is
// reported here; each ends this connection alone.
vandrel::Error handleClients(Env& env, std::shared_ptr<stream::LocalConn> conn, int clientPort,
                             const ForwardTarget& target, const ConnectionReports& reports);

}  // namespace commands::root
