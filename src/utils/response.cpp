#include "utils/response.hpp"

#include "message/printers.hpp"
#include "utils/check.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/mask.hpp"
#include "vandrel/model_api_response.hpp"

namespace utils {

namespace {

// "http://host:1/v1/x?a=b#c" -> "/v1/x"
std::string RequestPath(const std::string& url) {
  size_t scheme = url.find("://");
  size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (start == std::string::npos) return "";
  size_t end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string RequestLine(const vandrel::HttpResponse& response) {
  return message::Join("[" + response.request.method + "]", RequestPath(response.request.url), "-", response.status);
}

void PrintMessage(const vandrel::ApiResponseMessage& entry, const std::string& errMsg) {
  if (entry.HasCode()) message::Debug("Code:", entry.GetCode());
  // A later entry without a text has nothing to show beyond its code.
  if (!entry.HasMessage()) return;
  const std::string& text = entry.GetMessage();
  const std::string& type = entry.GetType();
  if (type == "error") {
    message::Error(errMsg + ":", text);
  } else if (type == "warning") {
    message::Warning(text);
  } else if (type == "ok") {
    message::Success(text);
  } else {
    message::Info(text);
  }
}

}  // namespace

ResponseOutcome ReadResponse(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& reqErr) {
  ResponseOutcome outcome;
  outcome.failure = reqErr;
  if (!response) {
    outcome.note = "Response is nil";
    return outcome;
  }
  outcome.requestLine = RequestLine(*response);
  // The transport reads the body whole: a body that could not be read arrives as a call error
  // without an answer.
  outcome.body = response->body;
  const std::string& body = response->body;
  if (body.empty()) return outcome;
  // Only an object can be the envelope: a list answer is not read a second time.
  size_t start = body.find_first_not_of(" \t\r\n");
  vandrel::ApiResponse envelope;
  if (start == std::string::npos || body[start] != '{' || vandrel::FromJsonText(body, envelope)) {
    outcome.note = "Payload does not include additional ApiResponse messages";
    return outcome;
  }
  const auto& messages = envelope.GetMessages();
  if (messages.empty() || !messages.front().HasMessage()) return outcome;
  outcome.messages = messages;
  return outcome;
}

vandrel::Error ReportResponse(const ResponseOutcome& outcome, const std::string& errMsg) {
  if (outcome.requestLine) message::Debug(*outcome.requestLine);
  if (!outcome.body.empty() && message::DebugEnabled()) {
    message::Debug("Response body:", vandrel::MaskedBody(outcome.body));
  }
  if (!outcome.note.empty()) message::Debug(outcome.note);
  if (!outcome.messages.empty()) {
    for (const auto& entry : outcome.messages) PrintMessage(entry, errMsg);
    const vandrel::ApiResponseMessage& first = outcome.messages.front();
    return vandrel::MakeError<Reported>(
        outcome.failure ? outcome.failure : vandrel::NewError(errMsg + ": " + first.GetMessage()));
  }
  if (!outcome.failure) return {};
  message::Error(errMsg + ":", outcome.failure);
  return vandrel::MakeError<Reported>(vandrel::WrapPrefix(errMsg, outcome.failure));
}

vandrel::Error PrintResponse(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& reqErr,
                             const std::string& errMsg) {
  return ReportResponse(ReadResponse(response, reqErr), errMsg);
}

void PrintResponseDebug(const vandrel::HttpResponse& response) { message::Debug(RequestLine(response)); }

}  // namespace utils
