#include "base/result.hpp"
#include "vandrel/api_request.hpp"

#include <vector>

#include "vandrel/client.hpp"
#include "vandrel/parameters.hpp"
#include "vandrel/path_escape.hpp"
#include "vandrel/patterns.hpp"
#include "vandrel/result_envelope.hpp"
#include "vandrel/utf8.hpp"

namespace vandrel {

namespace {

bool ChangesData(std::string_view method) { return method != "GET" && method != "HEAD"; }

Result<std::string> FillPath(std::string path, std::string_view method, std::span<const std::string> values, bool emptyReads) {
  std::vector<std::string> names;
  for (size_t open = path.find('{'); open != std::string::npos; open = path.find('{', open + 1)) {
    names.push_back(path.substr(open + 1, path.find('}', open) - open - 1));
  }
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (Error err = CheckPathValue(names[i], values[i], method, emptyReads)) return {"", err};
    std::string placeholder = "{" + names[i] + "}";
    std::string escaped = PathEscape(values[i]);
    for (size_t at = path.find(placeholder); at != std::string::npos;
         at = path.find(placeholder, at + escaped.size())) {
      path.replace(at, placeholder.size(), escaped);
    }
  }
  return {path, Error()};
}

std::vector<std::string> Texts(std::span<const std::string_view> list) { return {list.begin(), list.end()}; }

// An answer from status 300 on is an error whose model is the envelope the body holds, unless the
// operation keeps its error body undecoded. A body that is not JSON is no envelope of the
// platform's but the page of something in between (a proxy asking for its password, a gateway
// whose platform is down), and its status line is what tells the user what happened.
Error ErrorOfAnswer(const OperationSpec& spec, const HttpResponse& response) {
  const std::string contentType = HeaderValue(response.headers, "Content-Type");
  if (!spec.decodesErrorBody || (!response.body.empty() && !NamesJson(contentType))) {
    return MakeError<GenericOpenAPIError>(response.body, formatErrorMessage(response.status, std::any()));
  }
  Result<ApiResponse> envelope = ReadEnvelope(response.body);
  if (envelope.err) return MakeError<GenericOpenAPIError>(response.body, envelope.err.Message());
  std::string message = formatErrorMessage(response.status, envelope.value);
  return MakeError<GenericOpenAPIError>(response.body, message, std::any(std::move(envelope.value)));
}

}  // namespace

// A segment "." or ".." would move the request to another resource once the address is
// normalised on the way, and an empty one turns a change of one thing into a change of its
// collection; neither may reach the platform.
Error CheckPathValue(std::string_view name, const std::string& value, std::string_view method, bool emptyReads) {
  if (value == "." || value == "..") {
    return NewError("path parameter " + std::string(name) + " must not be \"" + value + "\"");
  }
  if (value.empty() && (ChangesData(method) || !emptyReads))
    return NewError("path parameter " + std::string(name) + " must not be empty");
  return Error();
}

void AddQueryInput(QueryValues& query, std::string_view key, const std::optional<bool>& value,
                   std::optional<bool> fallback) {
  if (auto v = value ? value : fallback) parameterAddToHeaderOrQuery(query, std::string(key), *v, "form", "");
}

void AddQueryInput(QueryValues& query, std::string_view key, const std::optional<std::int32_t>& value,
                   std::optional<std::int32_t> fallback) {
  if (auto v = value ? value : fallback) parameterAddToHeaderOrQuery(query, std::string(key), *v, "form", "");
}

void AddQueryInput(QueryValues& query, std::string_view key, const std::optional<std::string>& value) {
  if (value) parameterAddToHeaderOrQuery(query, std::string(key), *value, "form", "");
}

void AddQueryInput(QueryValues& query, std::string_view key, const std::optional<Timestamp>& value) {
  if (value) parameterAddToHeaderOrQuery(query, std::string(key), *value, "form", "");
}

ApiResult<void> RunOperation(const APIClient& client, const OperationCall& call) {
  const OperationSpec& spec = call.spec;
  Result<std::string> base = client.GetConfig()->ServerURLWithContext(call.ctx, call.key);
  if (base.err) return {std::nullopt, MakeError<GenericOpenAPIError>("", base.err.Message())};

  Result<std::string> path =
      FillPath(base.value + std::string(spec.path), spec.method, call.pathValues, !client.GetConfig()->RefuseEmptyReadNames);
  if (path.err) return {std::nullopt, path.err};

  std::map<std::string, std::string> headers;
  QueryValues query, form;

  std::optional<PostBody> body;
  if (spec.body != BodyUse::None) {
    if (!call.body && spec.body == BodyUse::Required) {
      return {std::nullopt, NewError(std::string(call.bodyName) + " is required and must be specified")};
    }
    // An optional body never set still goes out, as the JSON literal null.
    body = call.body ? *call.body : PostBody::Encodable(PostBody::Kind::Record, [] {
      return Result<std::string>{"null", Error()};
    });
  }

  if (call.addQuery) call.addQuery(query);

  std::string contentType =
      selectHeaderContentType(body ? std::vector<std::string>{"application/json"} : std::vector<std::string>{});
  if (!contentType.empty()) headers["Content-Type"] = contentType;
  if (std::string accept = selectHeaderAccept(Texts(spec.accept)); !accept.empty()) headers["Accept"] = accept;

  Result<HttpRequest> prepared =
      client.prepareRequest(call.ctx, path.value, std::string(spec.method), body, headers, query, form, {});
  if (prepared.err) return {std::nullopt, prepared.err};
  Result<HttpResponse> sent = client.callAPI(prepared.value);
  if (sent.err) return {std::nullopt, sent.err};

  // The transport has read the whole body into the answer, where the caller can read it again.
  // JSON text that is not UTF-8 is read as the platform's encoder would have written it, so that
  // one stray byte in a log line does not fail the call, and every reader of the body (the
  // decoding, the messages, the output as received) sees the same valid text.
  HttpResponse& answer = sent.value;
  if (NamesJson(HeaderValue(answer.headers, "Content-Type")) && !IsValidUtf8(answer.body)) {
    answer.body = ReplaceInvalidUtf8(answer.body, kFastReadPadding);
  }
  Error err = answer.statusCode < 300 ? Error() : ErrorOfAnswer(spec, answer);
  return {std::move(sent.value), err};
}

Error UndecodedBodyError(const HttpResponse& answer, const Error& cause) {
  return MakeError<GenericOpenAPIError>(answer.body, cause.Message());
}

}  // namespace vandrel
