#pragma once
// What a caller says of a call that failed: the text its line starts with ("Failed to push
// release") and, for a call that changes something, what is left open when the connection closes
// before an answer ("the release may have been created"): the transport never sends such a call
// again, so only the caller can tell what the platform may have done.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"

namespace vandrel {

struct HttpResponse;

struct FailureText {
  // A read's text (or a write that leaves nothing of note open) converts on its own.
  FailureText(const char* text) : text(text) {}
  FailureText(std::string_view text) : text(text) {}
  FailureText(std::string text, std::string unsettled = {}) : text(std::move(text)), unsettled(std::move(unsettled)) {}

  std::string text;
  std::string unsettled;

  // "<text>: <cause>", wrapping `cause`. A request left unanswered (UnansweredError) reads
  // "<text>: the connection closed before an answer; <unsettled>": the method and address say
  // nothing the line does not, and what may have happened is the news.
  Error Wrap(const Error& cause) const;
  // The text for `answer`'s failure. A write answered only once the transport sent it again
  // (HttpResponse::sentAgain) reads "<text>: the connection closed before an answer;
  // <unsettled>; sent again: <cause>": the retry's refusal ("not found") may be the first one's
  // success.
  FailureText For(const std::optional<HttpResponse>& answer) const;
};

}  // namespace vandrel
