#pragma once
// How a command reports the outcome of one REST call: the platform's own messages, or the call's
// failure.

#include <optional>
#include <string>

#include "vandrel/error.hpp"
#include "vandrel/http.hpp"

namespace utils {

// Reports the call that gave `response` (none when no answer came) and `reqErr`:
// - when the body is the result envelope and its first message has a text, prints every message
//   by its type ("error" as "<errMsg>: <text>") and ends the process with status 1, whatever the
//   status was;
// - otherwise, when the call failed, prints "<errMsg>: <reqErr>" as an error line and ends the
//   process with status 1, so that a failed call never goes on as an empty result;
// - otherwise returns.
// Along the way it logs the request line and the body (credentials masked) at debug level.
void PrintResponse(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& reqErr,
                   const std::string& errMsg);

// The debug line "[<METHOD>] <path> - <status line>" of the request `response` answers, the path
// without query.
void PrintResponseDebug(const vandrel::HttpResponse& response);

}  // namespace utils
