/*
 * Turns a failed call's cause into the caller's error line, putting what may have happened in
 * place of the cause's own message when the request went unanswered.
 */
#include "vandrel/failure_text.hpp"

#include "vandrel/http.hpp"

namespace vandrel {

namespace {

std::string LostAnswer(const std::string& text, const std::string& unsettled) {
  std::string line = text + ": " + UnansweredError().Message();
  if (!unsettled.empty()) line += "; " + unsettled;
  return line;
}

}  // namespace

Error FailureText::Wrap(const Error& cause) const {
  if (!cause.As<UnansweredError>()) return WrapPrefix(text, cause);
  return vandrel::Wrap(LostAnswer(text, unsettled), cause);
}

FailureText FailureText::For(const std::optional<HttpResponse>& answer) const {
  // Without an answer, or without a second sending, the text stays unchanged.
  if (!answer || !answer->sentAgain) return *this;
  return {LostAnswer(text, unsettled) + "; sent again", unsettled};
}

}  // namespace vandrel
