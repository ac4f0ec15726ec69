/*
 * Prepares WebSocket addresses for running a command in a component or forwarding a port to it,
 * and can run the command itself. Both kinds start with a POST whose answer carries a ws_uri,
 * which websocketEndpoint joins to the configured API endpoint. For exec, openExec does both
 * steps; CreateExecEndpoint then returns the address for the caller to connect to, while
 * ExecSession passes it to collectExecOutput and returns what that gathers. No step is repeated
 * after a failure.
 */
#include "operations/exec.hpp"

#include "base/text.hpp"
#include "operations/exec_collect.hpp"
#include "operations/plain.hpp"
#include "operations/quote.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/url.hpp"

namespace operations {

VANDREL_RECORD_CODEC(ExecEndpoint)
VANDREL_RECORD_CODEC(PortForwardEndpoint)
VANDREL_RECORD_CODEC(ExecSessionResult)

namespace {

constexpr const char* kExecEndpointFailure = "failed to create exec endpoint";
constexpr const char* kPortForwardFailure = "failed to create port-forward endpoint";

Result<vandrel::ExecResponse> createExecResponse(const Ctx& ctx, const Client& client, const ExecEndpointOptions& o) {
  // Refused before any request goes out, so a missing command creates nothing on the platform.
  if (o.Command.empty()) return {std::nullopt, vandrel::NewError("command is required")};
  vandrel::ExecRequest request;
  request.SetCommand(o.Command);
  request.SetTty(o.TTY);
  auto [answer, err] = Call(client.PipelineAPI
                                .PipelineProjectsProjectStagesStageComponentsComponentExecPost(ctx, o.Project, o.Stage,
                                                                                               o.Component)
                                .ExecRequest(std::move(request)),
                            kExecEndpointFailure);
  if (err) return {std::nullopt, err};
  // Without a ws_uri the address would name the API's own root.
  if (!answer) {
    return {std::nullopt, vandrel::NewError(std::string(kExecEndpointFailure) + ": the answer held no ws_uri")};
  }
  return {std::move(answer), vandrel::Error()};
}

}  // namespace

// Turns the API's address into that of a stream: http becomes ws, https becomes wss, and the two
// WebSocket schemes stay. The rest of the endpoint is kept, including its path, so "/v1/" joined
// with "/exec/1" ends in "/v1/exec/1".
Result<std::string> websocketEndpoint(const std::string& apiEndpoint, const std::string& wsUri) {
  if (apiEndpoint.empty()) return {std::nullopt, vandrel::NewError("api endpoint is required")};
  auto [url, err] = vandrel::ParseURL(apiEndpoint);
  if (err) return {std::nullopt, err};
  // Lower-cased first so that "HTTPS" is recognised too; the error below therefore quotes the
  // scheme in lower case.
  std::string scheme = vandrel::Lower(url.scheme);
  if (scheme == "http") scheme = "ws";
  else if (scheme == "https") scheme = "wss";
  else if (scheme != "ws" && scheme != "wss") {
    return {std::nullopt, vandrel::NewError("unsupported endpoint scheme " + Quote(scheme))};
  }
  url.scheme = scheme;
  std::string address = url.String();
  while (!address.empty() && address.back() == '/') address.pop_back();
  // Slashes are stripped on both sides and exactly one is put back. A wsUri that is empty or all
  // slashes gives npos, which must not reach substr because it would throw.
  std::size_t uriStart = wsUri.find_first_not_of('/');
  return {address + "/" + (uriStart == std::string::npos ? "" : wsUri.substr(uriStart)), vandrel::Error()};
}

namespace {

// The exec request and the address of its stream.
struct ExecStream {
  vandrel::ExecResponse answer;
  std::string address;
};

Result<ExecStream> openExec(const Ctx& ctx, const Client& client, const ExecEndpointOptions& o) {
  auto [answer, err] = createExecResponse(ctx, client, o);
  if (err) return {std::nullopt, err};
  // The answer can be dereferenced here because createExecResponse turns a missing one into an
  // error.
  auto [address, addressErr] = websocketEndpoint(o.APIEndpoint, answer->GetWsUri());
  // Errors from websocketEndpoint name no operation, so the context is added here; those from Call
  // were given it already.
  if (addressErr) return {std::nullopt, vandrel::WrapPrefix(kExecEndpointFailure, addressErr)};
  return {ExecStream{std::move(*answer), std::move(*address)}, vandrel::Error()};
}

}  // namespace

Result<ExecEndpoint> CreateExecEndpoint(const Ctx& ctx, const Client& client, ExecEndpointOptions o) {
  auto [stream, err] = openExec(ctx, client, o);
  if (err) return {std::nullopt, err};
  ExecEndpoint endpoint;
  endpoint.SetEndpoint(std::move(stream->address));
  endpoint.SetWsURI(stream->answer.GetWsUri());
  // Reports the terminal mode from the platform's answer, not the one that was requested.
  endpoint.SetTTY(stream->answer.GetTty());
  return {std::move(endpoint), vandrel::Error()};
}

Result<ExecSessionResult> ExecSession(const Ctx& ctx, const Client& client, ExecEndpointOptions o) {
  auto [stream, err] = openExec(ctx, client, o);
  if (err) return {std::nullopt, err};
  // Only the error is reworded. The result is returned whole, so a value that collectExecOutput
  // delivers beside an error still reaches the caller.
  Result<ExecSessionResult> collected = collectExecOutput(ctx, stream->address);
  if (collected.err) collected.err = vandrel::WrapPrefix("failed to run exec session", collected.err);
  return collected;
}

Result<PortForwardEndpoint> CreatePortForwardEndpoint(const Ctx& ctx, const Client& client,
                                                      PortForwardEndpointOptions o) {
  vandrel::PortForwardRequest request;
  // The port goes out as given, with no range check here, so judging it is left to the platform.
  request.Port_ = o.Port;
  auto [answer, err] = Call(client.PipelineAPI
                                .PipelineProjectsProjectStagesStageComponentsComponentPortForwardPost(
                                    ctx, o.Project, o.Stage, o.Component)
                                .PortForwardRequest(std::move(request)),
                            kPortForwardFailure);
  if (err) return {std::nullopt, err};
  // The same guard as for exec: it must come before the dereferences below.
  if (!answer) {
    return {std::nullopt, vandrel::NewError(std::string(kPortForwardFailure) + ": the answer held no ws_uri")};
  }
  auto [address, addressErr] = websocketEndpoint(o.APIEndpoint, answer->GetWsUri());
  if (addressErr) return {std::nullopt, vandrel::WrapPrefix(kPortForwardFailure, addressErr)};
  PortForwardEndpoint endpoint;
  endpoint.SetEndpoint(std::move(*address));
  endpoint.SetWsURI(answer->GetWsUri());
  // The port comes from the answer, as ws_uri does, so the endpoint describes what the platform
  // set up.
  endpoint.SetPort(answer->GetPort());
  return {std::move(endpoint), vandrel::Error()};
}

}  // namespace operations
