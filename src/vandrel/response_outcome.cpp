#include "vandrel/response_outcome.hpp"

#include "vandrel/result_envelope.hpp"

namespace vandrel {

namespace {

// "http://host:1/v1/x?a=b#c" -> "/v1/x"
std::string RequestPath(const std::string& url) {
  size_t scheme = url.find("://");
  size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (start == std::string::npos) return "";
  size_t end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string RequestLine(const HttpResponse& response) {
  return "[" + response.request.method + "] " + RequestPath(response.request.url) + " - " + response.status;
}

ResponseOutcome ReadResponse(const std::optional<HttpResponse>& response, const Error& reqErr) {
  ResponseOutcome outcome;
  outcome.failure = reqErr;
  if (!response) {
    outcome.note = "Response is nil";
    return outcome;
  }
  outcome.requestLine = RequestLine(*response);
  outcome.leftOut = response->leftOut;
  // The transport reads the body whole: a body that could not be read arrives as a call error
  // without an answer.
  const std::string& body = response->body;
  outcome.body = body;
  if (body.empty()) return outcome;
  // Only an object can be the envelope: a list answer is not read a second time.
  size_t start = body.find_first_not_of(" \t\r\n");
  const bool object = start != std::string::npos && body[start] == '{';
  Result<ApiResponse> envelope;
  if (object) envelope = ReadEnvelope(body);
  if (!object || envelope.err) {
    outcome.note = "Payload does not include additional ApiResponse messages";
    return outcome;
  }
  const auto& messages = envelope.value.GetMessages();
  if (messages.empty() || !messages.front().HasMessage()) return outcome;
  outcome.messages = messages;
  return outcome;
}

}  // namespace vandrel
