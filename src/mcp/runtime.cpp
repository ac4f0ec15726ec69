/*
 * Builds the shared runtime at start-up: it checks that the configuration gives a usable endpoint,
 * picks the credentials, and wires both into an API client. Requests made through that client go
 * to the authTransport, which holds the token source and the platform's default HTTP client as its
 * base. The Runtime keeps the same token source, so AuthMethod speaks of the credentials the
 * transport has. The first step that fails returns a null runtime with its error.
 */
#include "mcp/runtime.hpp"

#include "internal/version/version.hpp"
#include "mcp/auth_transport.hpp"
#include "mcp/token_source.hpp"
#include "message/output.hpp"
#include "message/printers.hpp"
#include "middleware/config_init.hpp"
#include "utils/settings/config_active.hpp"
#include "vandrel/curl_client.hpp"
#include "vandrel/url.hpp"

namespace mcp {

namespace {

// Standard output carries the protocol, so these go to standard error whatever else is set.
void ReportOnStderr(const vandrel::Error& err) {
  message::Write(message::Stream::Err,
                 message::FormatLine(message::Level::Error,
                                     "Failed to write config: " + err.Message() +
                                         " (the renewed tokens are kept for this server only)"));
}

void ReportInMemoryOnStderr(const vandrel::Error& err) {
  message::Write(message::Stream::Err,
                 message::FormatLine(message::Level::Warning,
                                     "The session is renewed in memory only, without the lock and without writing "
                                     "the configuration file: " +
                                         err.Message()));
}

// Keeps a configured value on one line inside an error message: a quote or backslash gets a
// backslash before it, and a control byte is written in hex, so a newline becomes \x0a. Reading
// bytes as unsigned char leaves those from 0x80 up, such as UTF-8 sequences, unchanged; as signed
// chars they would compare below 0x20.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

// Asks the token source on each call instead of keeping an answer from start-up; a token type
// other than "access-key" counts as a login.
std::string Runtime::AuthMethod() const { return ts->current().tokenType == "access-key" ? "access-key" : "login"; }

vandrel::Result<std::shared_ptr<Runtime>> NewRuntime(const std::string& accessKey, utils::ConfigStore& store) {
  // Rather than the missing endpoint that such a file would seem to say.
  if (vandrel::Error err = middleware::UnreadableConfigFile(store)) return {nullptr, err};
  std::string endpoint = utils::GetActiveEndpoint(store);
  if (endpoint.empty()) {
    return {nullptr, vandrel::NewError(accessKey.empty()
                                           ? "no endpoint configured for the active profile; run `vandrel login` first"
                                           : "no endpoint configured for the active profile; set one with `vandrel "
                                             "set cli-config --endpoint <url>`")};
  }
  vandrel::Result<vandrel::ParsedURL> parsed = vandrel::ParseURL(endpoint);
  if (parsed.err) {
    return {nullptr, vandrel::Wrap("invalid endpoint " + Quoted(endpoint) + " for the active profile: " +
                                       parsed.err.Message(),
                                   parsed.err)};
  }
  auto runtime = std::make_shared<Runtime>();
  runtime->Endpoint = endpoint;
  runtime->Profile = store.GetString("active_config");

  std::shared_ptr<tokenSource> ts;
  if (!accessKey.empty()) {
    // A given key wins: the store then supplies the endpoint and profile, but no credentials.
    ts = std::make_shared<tokenSource>("access-key", accessKey, "", true);
  } else {
    vandrel::Result<std::shared_ptr<tokenSource>> made = newTokenSource(endpoint, store);
    if (made.err) return {nullptr, made.err};
    ts = made.value;
  }
  ts->origin = parsed.value;
  ts->reportWriteFailure = ReportOnStderr;
  ts->reportInMemory = ReportInMemoryOnStderr;
  // Tests the token source, not `accessKey`, so that a stored access key must pass the transport
  // check too, before a client is made.
  if (ts->current().tokenType == "access-key") {
    if (vandrel::Error err = CheckAccessKeyTransport(parsed.value)) return {nullptr, err};
  }

  auto transport = std::make_shared<authTransport>();
  transport->base = vandrel::PlatformDefaultClient();
  transport->ts = ts;
  transport->origin = parsed.value;

  auto cfg = vandrel::NewConfiguration();
  cfg->UserAgent = version::MCPAgent();
  cfg->Servers = {vandrel::ServerConfiguration{
      endpoint, "The endpoint for the Vandrel Engine REST API based on the active endpoint", {}}};
  cfg->DefaultHeader = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  cfg->Debug = false;
  cfg->HTTPClient = transport;
  cfg->RefuseEmptyReadNames = true;
  runtime->client = vandrel::NewAPIClient(cfg);
  runtime->ts = ts;
  return {runtime, {}};
}

}  // namespace mcp
