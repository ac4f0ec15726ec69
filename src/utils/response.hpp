#pragma once
// How the command line reports the outcome of one REST call (vandrel::ReadResponse reads it).

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "vandrel/failure_text.hpp"
#include "vandrel/http.hpp"
#include "vandrel/response_outcome.hpp"

namespace utils {

// Prints `outcome` on the command line: the debug lines (credentials masked); then every message
// by its type ("error" as "<errMsg>: <text>"), or the failure as "<errMsg>: <error>" (as
// errMsg.Wrap gives it). A failed outcome comes back as a Reported error, so that the run ends
// with status 1 and never goes on as an empty result; else the error is empty.
[[nodiscard]] vandrel::Error ReportResponse(const vandrel::ResponseOutcome& outcome, const vandrel::FailureText& errMsg);

// ReportResponse(vandrel::ReadResponse(response, reqErr), errMsg).
[[nodiscard]] vandrel::Error PrintResponse(const std::optional<vandrel::HttpResponse>& response,
                                           const vandrel::Error& reqErr, const vandrel::FailureText& errMsg);

// The debug line "[<METHOD>] <path> - <status line>" of the request `response` answers, the path
// without query.
void PrintResponseDebug(const vandrel::HttpResponse& response);

}  // namespace utils
