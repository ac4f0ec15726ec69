/*
 * Turns the outcome of one REST call into terminal output and an error value for the caller.
 * PrintResponse reads the raw response into an outcome and hands it to ReportResponse, which
 * writes the debug lines first and then either the messages or the wrapped failure.
 */
#include "utils/response.hpp"

#include "message/printers.hpp"
#include "utils/check.hpp"
#include "vandrel/mask.hpp"

namespace utils {

namespace {

void PrintMessage(const vandrel::ApiResponseMessage& entry, const std::string& errMsg) {
  if (entry.HasCode()) message::Debug("Code:", entry.GetCode());
  // A later entry without a text has nothing to show beyond its code.
  if (!entry.HasMessage()) return;
  const std::string& text = entry.GetMessage();
  message::Level level = message::LevelOfType(entry.GetType());
  message::PrintLine(level, level == message::Level::Error ? message::Join(errMsg + ":", text) : text);
}

}  // namespace

vandrel::Error ReportResponse(const vandrel::ResponseOutcome& outcome, const vandrel::FailureText& errMsg) {
  if (outcome.requestLine) message::Debug(*outcome.requestLine);
  // Checking the debug level here spares copying and masking the body when nothing would be shown.
  if (!outcome.body.empty() && message::DebugEnabled()) {
    message::Debug("Response body:", vandrel::MaskedBody(std::string(outcome.body)));
  }
  if (!outcome.note.empty()) message::Debug(outcome.note);
  for (const std::string& leftOut : outcome.leftOut) message::Debug(leftOut);
  // Messages take precedence: a failure that comes with them is not printed, only carried in the
  // returned error. Messages without a failure still make the result an error, built from the
  // first one's text.
  if (!outcome.messages.empty()) {
    for (const auto& entry : outcome.messages) PrintMessage(entry, errMsg.text);
    const vandrel::ApiResponseMessage& first = outcome.messages.front();
    return vandrel::MakeError<Reported>(
        outcome.failure ? outcome.failure : vandrel::NewError(errMsg.text + ": " + first.GetMessage()));
  }
  if (!outcome.failure) return {};
  // Wrapped once, so the printed and the returned error read the same.
  vandrel::Error failed = errMsg.Wrap(outcome.failure);
  message::Error(failed);
  return vandrel::MakeError<Reported>(failed);
}

vandrel::Error PrintResponse(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& reqErr,
                             const vandrel::FailureText& errMsg) {
  return ReportResponse(vandrel::ReadResponse(response, reqErr), errMsg.For(response));
}

void PrintResponseDebug(const vandrel::HttpResponse& response) { message::Debug(vandrel::RequestLine(response)); }

}  // namespace utils
