#pragma once
// How the outcome of one REST call is read and reported: a pure step that reads the answer and the
// call's error into an outcome (the platform's own messages, or the call's failure), and the
// command line's reporter that prints it.

#include <optional>
#include <string>
#include <vector>

#include "vandrel/error.hpp"
#include "vandrel/http.hpp"
#include "vandrel/model_api_response_message.hpp"

namespace utils {

struct ResponseOutcome {
  // The envelope's messages when the body is the result envelope and its first message has a
  // text, whatever the status was; then the call counts as failed.
  std::vector<vandrel::ApiResponseMessage> messages;
  // Without such messages: the call's own error, if any.
  vandrel::Error failure;

  // What the debug lines tell, in order: the request line, the body (masked when printed), a note.
  std::optional<std::string> requestLine;
  std::string body;
  std::string note;

  bool Failed() const { return !messages.empty() || failure; }
};

// Reads the call that gave `response` (none when no answer came) and `reqErr`. Prints nothing.
ResponseOutcome ReadResponse(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& reqErr);

// Prints `outcome` on the command line: the debug lines (credentials masked); then every message
// by its type ("error" as "<errMsg>: <text>"), or the failure as "<errMsg>: <error>". A failed
// outcome comes back as a Reported error, so that the run ends with status 1 and never goes on as
// an empty result; else the error is empty.
[[nodiscard]] vandrel::Error ReportResponse(const ResponseOutcome& outcome, const std::string& errMsg);

// ReportResponse(ReadResponse(response, reqErr), errMsg).
[[nodiscard]] vandrel::Error PrintResponse(const std::optional<vandrel::HttpResponse>& response,
                                           const vandrel::Error& reqErr, const std::string& errMsg);

// The debug line "[<METHOD>] <path> - <status line>" of the request `response` answers, the path
// without query.
void PrintResponseDebug(const vandrel::HttpResponse& response);

}  // namespace utils
