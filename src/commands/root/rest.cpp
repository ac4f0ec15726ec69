#include "base/result.hpp"
#include "commands/root/rest.hpp"

#include <cstddef>

#include "api/endpoint.hpp"
#include "commands/handler.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/settings/config_file.hpp"
#include "utils/settings/config_keys.hpp"
#include "api/session.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"
#include "vandrel/failure_text.hpp"
#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"
#include "vandrel/query.hpp"

namespace commands::root {

namespace {

// The key is the text before the first "=", the value the text up to a second "="; an item
// without "=" is a key with an empty value.
vandrel::QueryValues queryOf(const std::vector<std::string>& items) {
  vandrel::QueryValues query;
  for (const std::string& item : items) {
    std::size_t eq = item.find('=');
    if (eq == std::string::npos) {
      query[item].push_back("");
      continue;
    }
    std::size_t end = item.find('=', eq + 1);
    query[item.substr(0, eq)].push_back(item.substr(eq + 1, end == std::string::npos ? end : end - eq - 1));
  }
  return query;
}

// Far above any request body of the platform; a device or a huge file cannot fill the memory.
constexpr std::size_t kMaxBodyFile = std::size_t(64) << 20;

vandrel::Result<std::string> bodyOf(const std::string& flag) {
  if (flag.rfind('@', 0) != 0) return {flag, {}};
  vandrel::Result<std::string> body;
  if (vandrel::Error err = utils::ReadRegularFile(flag.substr(1), kMaxBodyFile, body.value)) {
    return {"", vandrel::MakeError<utils::Err>(err.Message())};
  }
  return body;
}

// The query flags join a query the uri already holds; without them the uri goes as given.
std::string urlOf(const std::string& endpoint, const std::string& uri, const std::string& query) {
  if (query.empty()) return endpoint + uri;
  return endpoint + uri + (uri.find('?') == std::string::npos ? "?" : "&") + query;
}

// The answer as a free-form value: every number a double, as scripts reading the raw output of
// other commands see them.
void toFloats(nlohmann::json& value) {
  if (auto digits = vandrel::BigIntegerDigits(value)) {
    value = std::stod(*digits);
  } else if (value.is_number()) {
    value = value.get<double>();
  } else if (value.is_structured()) {
    for (auto& item : value) toFloats(item);
  }
}

// Anything but a path would let the text after the endpoint name another host ("@evil.example",
// ".evil.example"), or, with "//", a host of its own; the stored credentials must not go there.
vandrel::Error checkUri(const std::string& uri) {
  if (uri.rfind('/', 0) != 0 || uri.rfind("//", 0) == 0) {
    return vandrel::MakeError<utils::Err>("'" + uri + "' is not a path below the endpoint; it must begin with a single '/'");
  }
  // A fragment is never sent, so the query after it would silently go missing.
  if (uri.find('#') != std::string::npos) {
    return vandrel::MakeError<utils::Err>("'" + uri + "' holds a fragment ('#'), which is never sent");
  }
  return {};
}

RestOptions restOptions;

vandrel::Error preRunRest(cli::Command& command, const cli::Args& args) {
  // Before the login too: nothing is sent for a request that will be refused. A missing --uri is
  // left to the required-flag check.
  if (command.LookupFlag("uri")->Changed()) {
    if (vandrel::Error err = checkUri(restOptions.uri)) return vandrel::WrapPrefix("Invalid uri", err);
  }
  return middleware::Chain(command, args);
}

cli::Command restCmd{{
    .use = "rest",
    .short_help = "Use the REST API of Vandrel (experimental)",
    .long_help = "EXPERIMENTAL: Use the native REST API of Vandrel to interact with the backend.",
    .hidden = true,
    .pre_run = preRunRest,
    .run = Handle(restOptions, runRest),
}};

}  // namespace

vandrel::Error runRest(Env& env, const RestOptions& options) {
  vandrel::Result<std::string> endpoint = api::RequestEndpoint(env.store);
  if (endpoint.err) return vandrel::WrapPrefix("Failed to send request", endpoint.err);
  vandrel::HttpRequest request;
  request.method = options.method.String();
  request.url = urlOf(endpoint.value, options.uri, vandrel::EncodeQuery(queryOf(options.params)));
  vandrel::Result<std::string> body = bodyOf(options.body);
  if (body.err) return vandrel::WrapPrefix("Failed to read file", body.err);
  request.body = std::move(body.value);
  vandrel::SetHeader(request.headers, "Authorization", utils::AuthorizationHeader(env.store));
  vandrel::SetHeader(request.headers, "Content-Type", "application/json");
  vandrel::SetHeader(request.headers, "Accept", "application/json");

  vandrel::Result<vandrel::HttpResponse> sent = env.session.Http().Do(request, env.ctx);
  if (sent.err) return vandrel::FailureText{"Failed to send request", "the platform may have carried it out"}.Wrap(sent.err);
  const vandrel::HttpResponse& response = sent.value;
  utils::PrintResponseDebug(response);

  vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(response.body);
  if (parsed.err) return {};
  toFloats(parsed.value);
  utils::RawOutput raw = utils::NewRawPrinter().WithContent(std::move(parsed.value)).WithType(env.output).Print();
  if (!raw.printed) message::Print(response.body);
  return raw.err;
}

void AddRest(cli::Command& root) {
  cli::FlagSet& flags = restCmd.Flags();
  flags.Var(&restOptions.method, "method", "", "method of the request").required = true;
  flags.String(&restOptions.uri, "uri", "", "", "uri of the request").required = true;
  flags.StringSlice(&restOptions.params, "query", "", {},
                    "queries of the request i.e '--query KEY1=VALUE1 --query KEY2=VALUE2'");
  flags.String(&restOptions.body, "body", "", "", "body of the request");
  root.AddCommand(restCmd);
}

}  // namespace commands::root
