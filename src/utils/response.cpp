#include "utils/response.hpp"

#include "message/printers.hpp"
#include "utils/check.hpp"
#include "utils/exit.hpp"
#include "vandrel/mask.hpp"
#include "vandrel/json_codec.hpp"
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

void PrintResponseDebug(const vandrel::HttpResponse& response) {
  message::Debug("[" + response.request.method + "]", RequestPath(response.request.url), "-", response.status);
}

void PrintResponse(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& reqErr,
                   const std::string& errMsg) {
  // Every way out below that does not end the process reports the call's failure first.
  auto reportFailure = [&] { CheckErr(reqErr, errMsg, true, false); };
  if (!response) {
    message::Debug("Response is nil");
    return reportFailure();
  }
  PrintResponseDebug(*response);
  // The transport reads the body whole: a body that could not be read arrives as a call error
  // without an answer, reported above.
  const std::string& body = response->body;
  if (body.empty()) return reportFailure();
  if (message::DebugEnabled()) message::Debug("Response body:", vandrel::MaskedBody(body));

  // Only an object can be the envelope: a list answer is not read a second time.
  size_t start = body.find_first_not_of(" \t\r\n");
  vandrel::ApiResponse envelope;
  if (start == std::string::npos || body[start] != '{' || vandrel::FromJsonText(body, envelope)) {
    message::Debug("Payload does not include additional ApiResponse messages");
    return reportFailure();
  }
  const auto& messages = envelope.GetMessages();
  if (messages.empty() || !messages.front().HasMessage()) return reportFailure();
  for (const auto& entry : messages) PrintMessage(entry, errMsg);
  Exit(1);
}

}  // namespace utils
