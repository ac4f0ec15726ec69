#include "operations/check_response.hpp"

#include "vandrel/result_envelope.hpp"

namespace operations {

vandrel::Error CheckResponse(const std::optional<vandrel::HttpResponse>& answer, const vandrel::Error& callError,
                             const vandrel::FailureText& failure) {
  if (!callError && (!answer || answer->statusCode < 400)) return vandrel::Error();
  const vandrel::FailureText context = failure.For(answer);
  if (std::string messages = extractMessages(answer); !messages.empty()) {
    return vandrel::Wrap(context.text + ": " + messages, callError);
  }
  if (callError) {
    // For an error answer the call error reads as the decoder's complaint about a body that is
    // not the envelope (an HTML page, say); the status line says more to whoever reads it.
    if (answer && answer->statusCode >= 300) return vandrel::Wrap(context.text + ": " + statusText(answer), callError);
    return context.Wrap(callError);
  }
  return vandrel::NewError(context.text + ": request failed with status " + statusText(answer));
}

std::string extractMessages(const std::optional<vandrel::HttpResponse>& answer) {
  if (!answer) return "";
  vandrel::Result<vandrel::ApiResponse> envelope = vandrel::ReadEnvelope(answer->body);
  if (envelope.err) return "";
  std::string joined;
  for (const auto& message : envelope.value.GetMessages()) {
    const std::string& text = message.GetMessage();
    if (text.empty()) continue;
    if (!joined.empty()) joined += "; ";
    joined += text;
  }
  return joined;
}

std::string statusText(const std::optional<vandrel::HttpResponse>& answer) {
  return answer ? answer->status : "unknown";
}

ResponseStatus statusFromResponse(const std::optional<vandrel::HttpResponse>& answer) {
  ResponseStatus status;
  status.SetStatus(statusText(answer));
  status.SetStatusCode(answer ? answer->statusCode : 0);
  return status;
}

}  // namespace operations
