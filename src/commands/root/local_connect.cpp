#include "commands/root/local_connect.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "auth/authenticator.hpp"
#include "base/descriptor_io.hpp"
#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "stream/address.hpp"
#include "stream/port_forward_relay.hpp"
#include "stream/port_spec.hpp"
#include "stream/tasks.hpp"
#include "utils/check.hpp"
#include "utils/response.hpp"
#include "utils/settings/config_active.hpp"
#include "utils/settings/config_keys.hpp"
#include "utils/signals.hpp"
#include "utils/timeout.hpp"
#include "ws/safe_conn.hpp"
#include "ws/url.hpp"

namespace commands::root {

namespace {

// What one connection's set-up may open at once (the request's socket, the stream's, the stop
// signal's pipe), with room to spare.
constexpr int kDescriptorsPerSetUp = 8;
constexpr std::chrono::milliseconds kAcceptPause{100};

// The line of a run of connections closed for lack of descriptors.
constexpr const char* kShortage = "Failed to forward port: too many open files; new connections are closed until others end";

// The least time between two error lines of one kind of failure.
constexpr std::chrono::seconds kFailureLineGap{1};

// Failures in a row say their error line once, at the first, and never twice within
// kFailureLineGap: the accepting loop and the connections' tasks report to one of these, and
// their runs may interleave. Each failure is a debug line.
class FailureRun {
 public:
  void Failed(const vandrel::Error& err, const std::string& line) {
    std::lock_guard<std::mutex> lock(mu_);
    const auto now = std::chrono::steady_clock::now();
    if (!failing_ && (!said_ || now - *said_ >= kFailureLineGap)) {
      message::Error(line);
      said_ = now;
    }
    message::Debug(err.Message());
    failing_ = true;
  }
  void Over() {
    std::lock_guard<std::mutex> lock(mu_);
    failing_ = false;
  }

 private:
  std::mutex mu_;
  bool failing_ = false;
  std::optional<std::chrono::steady_clock::time_point> said_;
};

// The error line of a connection whose tasks could not all start.
std::string tooFewResources(int clientPort) {
  return "Failed to forward port: too few resources to forward the connection from client: " + std::to_string(clientPort);
}

std::string portSuffix(int remotePort) { return remotePort == 0 ? "" : ":" + std::to_string(remotePort); }

// The first failure that ends the command (a session that cannot be renewed); it stops the
// listener, so that the accepting loop wakes and ends the command with it.
class FirstFailure {
 public:
  explicit FirstFailure(const stream::Listener& listener) : listener_(listener) {}
  void Set(vandrel::Error err) {
    std::lock_guard<std::mutex> lock(mu_);
    if (err_) return;
    err_ = std::move(err);
    stream::StopAccepting(listener_);
  }
  vandrel::Error Get() const {
    std::lock_guard<std::mutex> lock(mu_);
    return err_;
  }

 private:
  const stream::Listener listener_;
  mutable std::mutex mu_;
  vandrel::Error err_;
};

LocalConnectOptions localConnectOptions;

cli::Command localConnectCmd{{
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
    .run = Handle(localConnectOptions, runLocalConnect, &LocalConnectOptions::args),
    .valid_args_function = StageComponents(localConnectOptions.project, localConnectOptions.stage),
}};

}  // namespace

vandrel::Error runLocalConnect(Env& env, const LocalConnectOptions& options) {
  ForwardTarget target{options.project, options.stage, options.args.at(0), {}};
  if (vandrel::Error err = utils::CheckMissingProject(options.project, env.help)) return err;
  stream::PortSpecResult parsed = stream::ParsePortSpec(
      options.args.size() > 1 ? std::optional<std::string>(options.args[1]) : std::nullopt);
  if (parsed.err) return vandrel::WrapPrefix(parsed.failure, parsed.err);
  const stream::PortSpec& spec = parsed.spec;
  const std::string suffix = portSuffix(spec.remotePort);

  vandrel::Result<stream::Listener> listening = stream::createDeviceListener(spec.address, spec.localPort);
  if (listening.err) return vandrel::WrapPrefix("Failed to listen", listening.err);
  const stream::Listener& listener = listening.value;
  message::Success("Connections to", listener.ip + ":" + std::to_string(listener.port), "are forwarded to",
                   target.project + "/" + target.stage + "/" + target.component + suffix);
  // Shared with the interrupt, which ends the process as the command's own end does.
  auto tasks = std::make_shared<stream::ConnectionTasks>();
  utils::InterruptListener("Connection closed", [tasks] { tasks->Close(); });
  // A client that goes away must end its own connection, not the process.
  vandrel::IgnoreBrokenPipes();

  if (spec.remotePort != 0) target.request.SetPort(spec.remotePort);
  // Shared with the connections' tasks, which the process's end leaves running.
  auto failure = std::make_shared<FirstFailure>(listener);
  // Connections whose set-up has not reached its relay yet: each still has descriptors to open.
  auto settingUp = std::make_shared<std::atomic<int>>(0);
  stream::SpareDescriptor spare;
  FailureRun acceptFailures;
  // Shared with the connections' tasks as well, which run out of threads where the loop runs out
  // of descriptors.
  auto shortage = std::make_shared<FailureRun>();
  // Streams that cannot open fail alike for every client, as long as their cause lasts.
  auto unopened = std::make_shared<FailureRun>();
  for (;;) {
    stream::AcceptResult accepted = stream::Accept(listener, spare);
    if (vandrel::Error failed = failure->Get()) {
      tasks->Close();
      return failed;
    }
    if (accepted.outOfDescriptors) {
      shortage->Failed(accepted.err, kShortage);
      // Nothing could be taken: the backlog waits for a descriptor rather than a spin.
      if (!accepted.closedOne) std::this_thread::sleep_for(kAcceptPause);
      continue;
    }
    if (accepted.err) {
      shortage->Over();
      acceptFailures.Failed(accepted.err, accepted.err.Message());
      // Tried again after a pause rather than in a spin.
      std::this_thread::sleep_for(kAcceptPause);
      continue;
    }
    acceptFailures.Over();
    // A connection without the descriptors for its request and stream would only fail later,
    // its client waiting meanwhile: it ends at once instead.
    if (stream::FreeDescriptors() < kDescriptorsPerSetUp * (1 + *settingUp)) {
      accepted.conn->Close();
      shortage->Failed(vandrel::NewError("too few descriptors left to forward the connection from client: " +
                                         std::to_string(accepted.clientPort)),
                       kShortage);
      continue;
    }
    shortage->Over();
    message::Info("New connection from client:", accepted.clientPort, "to", target.component + suffix);
    ++*settingUp;
    vandrel::Error notStarted = tasks->Start(
        [env, conn = accepted.conn, clientPort = accepted.clientPort, target, failure, settingUp, shortage,
         unopened]() mutable {
          bool counted = true;
          auto setUp = [&] {
            if (counted) --*settingUp;
            counted = false;
          };
          ConnectionReports reports{
              .relaying =
                  [&] {
                    unopened->Over();
                    setUp();
                  },
              .streamFailed =
                  [&](const vandrel::Error& err) {
                    unopened->Failed(err, "Failed to open the stream for client " + std::to_string(clientPort) +
                                              ": " + err.Message());
                  },
              .tooFewTasks = [&](const vandrel::Error& err) { shortage->Failed(err, tooFewResources(clientPort)); },
          };
          if (vandrel::Error err = handleClients(env, conn, clientPort, target, reports)) failure->Set(err);
          setUp();
        });
    if (notStarted) {
      --*settingUp;
      accepted.conn->Close();
      shortage->Failed(notStarted, tooFewResources(accepted.clientPort));
    }
  }
}

PortForwardResult portForwardAuthWrapper(Env& env, const ForwardTarget& target, int retries) {
  const vandrel::Context ctx = env.ctx.WithTimeout(utils::Timeout);
  auto [result, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageComponentsComponentPortForwardPost(ctx, target.project, target.stage,
                                                                              target.component)
        .PortForwardRequest(target.request)
        .Execute();
  });
  PortForwardResult sent{std::move(result), std::move(response), std::move(err)};
  // An access key is no session to renew: its request's own failure is the cause to report.
  const bool accessKey = env.store.GetString(utils::keys::kTokenType) == utils::keys::kAccessKeyType;
  if ((sent.response && sent.response->statusCode != 401) || retries <= 0 || accessKey) return sent;
  vandrel::Error renewed = env.session.Renew([&] {
    return auth::Authenticator(utils::GetActiveEndpoint(env.store), env.store).Authenticate();
  });
  if (renewed.As<utils::FatalError>()) return {{}, {}, {}, renewed};
  if (renewed) return {{}, {}, {}, vandrel::WrapPrefix("Failed to refresh token", renewed)};
  return portForwardAuthWrapper(env, target, retries - 1);
}

vandrel::Error handleClients(Env& env, std::shared_ptr<stream::LocalConn> conn, int clientPort,
                             const ForwardTarget& target, const ConnectionReports& reports) {
  PortForwardResult forwarded = portForwardAuthWrapper(env, target, 1);
  // A session that cannot be renewed, or that is refused again once renewed, ends the command;
  // any other failure ends this connection only, beside the others and the listener.
  if (forwarded.loginErr) {
    conn->Close();
    return forwarded.loginErr;
  }
  vandrel::Error failed = utils::PrintResponse(forwarded.response, forwarded.err, "Failed to forward port");
  if (failed && forwarded.response && forwarded.response->statusCode == 401) {
    conn->Close();
    return failed;
  }
  if (failed || !forwarded.result) {
    if (failed) utils::ReportFailure(failed);
    conn->Close();
    return {};
  }
  vandrel::Result<ws::URL> url =
      ws::ParseURL(stream::StreamAddress(utils::GetActiveEndpoint(env.store), forwarded.result->GetWsUri()));
  if (url.err) {
    utils::ReportFailure(vandrel::WrapPrefix("Failed to parse websocket url", url.err));
    conn->Close();
    return {};
  }
  ws::RoundTripResult dialed = ws::RoundTrip(url.value);
  if (dialed.err) {
    reports.streamFailed(dialed.err);
    conn->Close();
    return {};
  }
  reports.relaying();
  stream::RelayOptions relay;
  if (message::DebugEnabled()) relay.debug = [](const std::string& line) { message::Debug(line); };
  if (vandrel::Error notStarted = stream::Relay(dialed.conn, dialed.close, conn, clientPort, target.component, relay)) {
    reports.tooFewTasks(notStarted);
  }
  return {};
}

void AddLocalConnect(cli::Command& root) {
  AddProjectFlag(localConnectCmd, localConnectOptions.project);
  AddStageFlag(localConnectCmd, localConnectOptions.stage, localConnectOptions.project);
  root.AddCommand(localConnectCmd);
}

}  // namespace commands::root
