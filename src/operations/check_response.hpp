#pragma once
// How every operation turns the outcome of one REST call into its error: the platform's own
// messages when the answer carries them, else the status line of an error answer, else the call's
// error. The call's error always stays in the chain, so a caller can still ask whether it was a
// cancellation, a deadline or a transport failure.

#include <optional>
#include <string>
#include <string_view>

#include "operations/response_status.hpp"
#include "base/error.hpp"
#include "vandrel/failure_text.hpp"
#include "vandrel/http.hpp"

namespace operations {

// No error when the call had none and its answer (if any) is below 400. Otherwise
// "<context>: <text>", where the text is the first that applies of: the envelope's messages
// (extractMessages); the status line of an error answer (300 and up, whatever its body held); the
// call error's text (as context.Wrap gives it); "request failed with status <statusText>".
vandrel::Error CheckResponse(const std::optional<vandrel::HttpResponse>& answer, const vandrel::Error& callError,
                             const vandrel::FailureText& context);

// The non-empty `message` texts of the answer's result envelope joined with "; "; the empty text
// when there is no answer, no body, or a body that is not the envelope.
std::string extractMessages(const std::optional<vandrel::HttpResponse>& answer);

// The answer's status line, "unknown" without an answer.
std::string statusText(const std::optional<vandrel::HttpResponse>& answer);

ResponseStatus statusFromResponse(const std::optional<vandrel::HttpResponse>& answer);

}  // namespace operations
