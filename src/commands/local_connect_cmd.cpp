/*
 * Accepts local TCP connections in an endless loop and serves each on a detached thread, which
 * asks the API for a port-forward stream, dials its websocket address and relays bytes between the
 * two. The threads read the process-wide `project`, `stage` and `component`, which are set before
 * the first accept. They also share the API session's credentials, guarded by `authLock`: requests
 * hold it shared, a new login holds it alone.
 */
#include "commands/local_connect_cmd.hpp"

#include <csignal>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>

#include "api/session.hpp"
#include "auth/authenticator.hpp"
#include "cli/args.hpp"
#include "clicontext/timeout.hpp"
#include "commands/port_forward_relay.hpp"
#include "commands/port_spec.hpp"
#include "commands/stream_address.hpp"
#include "commands/resource.hpp"
#include "commands/stream_target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/config_active.hpp"
#include "utils/exit.hpp"
#include "utils/response.hpp"
#include "utils/signals.hpp"
#include "ws/safe_conn.hpp"
#include "ws/url.hpp"

namespace commands {

namespace {

// Shared by requests in flight, taken whole by a login and the credential change that follows it.
std::shared_mutex authLock;

// Port 0 stands for "no port given" and adds nothing: 8080 gives ":8080", so the messages read
// "my-component:8080" or just "my-component".
std::string portSuffix(int remotePort) { return remotePort == 0 ? "" : ":" + std::to_string(remotePort); }

// The accept loop has no way out, so the command runs until the process ends. `args[0]` is there
// because the command demands at least one argument.
vandrel::Error runLocalConnect(cli::Command& command, const cli::Args& args) {
  component = args[0];
  utils::CheckMissingProject(project, [&command] { command.PrintHelp(); });
  PortSpecResult parsed = ParsePortSpec(args.size() > 1 ? std::optional<std::string>(args[1]) : std::nullopt);
  utils::CheckErr(parsed.err, parsed.failure, true, false);
  const PortSpec& spec = parsed.spec;
  const std::string suffix = portSuffix(spec.remotePort);

  // Listening comes before the success message because the message prints the listener's own
  // address and port, which the user cannot know beforehand when the port is picked at random.
  ListenerResult listening = createDeviceListener(spec.address, spec.localPort);
  utils::CheckErr(listening.err, "Failed to listen", true, false);
  const Listener& listener = listening.listener;
  message::Success("Connections to", listener.ip + ":" + std::to_string(listener.port), "are forwarded to",
                   project + "/" + stage + "/" + component + suffix);
  utils::InterruptListener("Connection closed");
  // A client that goes away must end its own connection, not the process.
  std::signal(SIGPIPE, SIG_IGN);

  // One request serves every connection. Its port is set only when the user named one; otherwise
  // the field stays unset rather than being sent as 0.
  vandrel::PortForwardRequest request;
  if (spec.remotePort != 0) request.SetPort(spec.remotePort);
  for (;;) {
    AcceptResult accepted = Accept(listener);
    if (accepted.err) {
      message::Debug(accepted.err.Message());
      continue;
    }
    message::Info("New connection from client:", accepted.clientPort, "to", component + suffix);
    // std::thread copies its arguments, so the reference `handleClients` takes is to the thread's
    // own request, and the connection outlives this turn of the loop. Detaching lets the next
    // client be accepted while this one is still relayed.
    std::thread(handleClients, accepted.conn, accepted.clientPort, request).detach();
  }
}

}  // namespace

PortForwardResult portForwardAuthWrapper(const vandrel::PortForwardRequest& request, int retries) {
  const vandrel::Context ctx = vandrel::Context().WithTimeout(clicontext::Timeout);
  PortForwardResult sent;
  {
    // The shared lock ends with this block. A std::shared_mutex cannot be upgraded, so asking for
    // the exclusive lock below while still holding this one would deadlock.
    std::shared_lock<std::shared_mutex> reading(authLock);
    auto [result, response, err] = api::API()
                                       ->PipelineAPI
                                       .PipelineProjectsProjectStagesStageComponentsComponentPortForwardPost(
                                           ctx, project, stage, component)
                                       .PortForwardRequest(request)
                                       .Execute();
    sent = {std::move(result), std::move(response), std::move(err)};
  }
  // Any answer but 401 is final, a 404 or 500 included. With `retries` 1, a 401 leads to one login
  // and a second call with 0, whose outcome is returned whatever it is: two requests at most.
  if ((sent.response && sent.response->statusCode != 401) || retries <= 0) return sent;
  {
    // Waits until the requests in flight are done and holds back new ones until the header is
    // replaced.
    std::unique_lock<std::shared_mutex> changing(authLock);
    vandrel::Error err = auth::NewAuthenticator(utils::GetActiveEndpoint()).Authenticate();
    utils::CheckFatal(err);
    utils::CheckErr(err, "Failed to refresh token", true, false);
    utils::ConfigStore& store = utils::Config();
    // The session sends its credentials as a default header, so without this the next attempt
    // would still carry the refused token.
    api::API()->GetConfig()->AddDefaultHeader(
        "Authorization", store.GetString("token.token_type") + " " + store.GetString("token.access_token"));
  }
  // Called after the exclusive lock is released, since the call takes the same lock shared. It
  // also builds a new context, so the second attempt has the full timeout again.
  return portForwardAuthWrapper(request, retries - 1);
}

void handleClients(std::shared_ptr<LocalConn> conn, int clientPort, const vandrel::PortForwardRequest& request) {
  PortForwardResult forwarded = portForwardAuthWrapper(request, 1);
  utils::PrintResponse(forwarded.response, forwarded.err, "Failed to forward port");
  // The report's own return value is not used: a missing result decides, and the client then sees
  // its connection closed while the listener goes on.
  if (!forwarded.result) {
    conn->Close();
    return;
  }
  ws::URLResult url = ws::ParseURL(StreamAddress(utils::GetActiveEndpoint(), forwarded.result->GetWsUri()));
  utils::CheckErr(url.err, "Failed to parse websocket url", true, false);
  ws::RoundTripResult dialed = ws::RoundTrip(url.url);
  if (dialed.err) {
    message::Debug(dialed.err.Message());
    conn->Close();
    return;
  }
  // From here on closing `conn` is left to the relay; the early returns above close it themselves.
  Relay(dialed.conn, dialed.close, conn, clientPort, component);
}

cli::Command LocalConnectCmd{{
    .use = "local-connect <component> [[<host-address>:]<host-port>:]<component-port>] -p <project> -s <stage>",
    .short_help = "Forward local traffic to components",
    .long_help = "Forwards local traffic to the remote running component's port.\n\n"
                 "This is especially useful for connecting to a component via your local tooling, e.g. for "
                 "connecting to a database running on stage. The component needs to expose at least one port. "
                 "Once connection is established, the local ip:port for connections will be provided.",
    .example = "  # forward incoming traffic on local port 28080 to the component's port 8080\n"
               "  vandrel local-connect my-component 28080:8080 -p my-project -s my-stage\n"
               "  # forward incoming traffic on a random local port to the component's port 8080\n"
               "  vandrel local-connect my-component 8080 -p my-project -s my-stage\n"
               "  # forward incoming traffic on a random local port to the component's only exposed port (when "
               "component exposes exactly one port)\n"
               "  vandrel local-connect my-component -p my-project -s my-stage\n"
               "  # forward incoming traffic on local interface 127.0.0.1, port 28080 to the component's port 8080\n"
               "  vandrel local-connect my-component 127.0.0.1:28080:8080 -p my-project -s my-stage",
    .aliases = {"port-forward"},
    .args = cli::MinimumNArgs{1},
    .pre_run = middleware::Chain,
    .run = runLocalConnect,
    .valid_args_function = StageComponents(),
}};

void InitLocalConnect() {
  AddProjectFlag(LocalConnectCmd, project);
  AddStageFlag(LocalConnectCmd, stage, project);
}

}  // namespace commands
