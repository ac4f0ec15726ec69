#include "vandrel/failure_text.hpp"

#include "vandrel/http.hpp"

namespace vandrel {

Error FailureText::Wrap(const Error& cause) const {
  const auto* unanswered = cause.As<UnansweredError>();
  if (!unanswered) return WrapPrefix(text, cause);
  std::string line = text + ": " + unanswered->Message();
  if (!unsettled.empty()) line += "; " + unsettled;
  return vandrel::Wrap(std::move(line), cause);
}

}  // namespace vandrel
