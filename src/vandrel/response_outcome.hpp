#pragma once
// What one REST call came to, read without printing anything: the platform's own messages, or the
// call's failure. The command line prints it (utils::ReportResponse), or words a failure of its own
// from it (the resource validator, the follow loop of logs and notifications).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "vandrel/http.hpp"
#include "vandrel/model_api_response_message.hpp"

namespace vandrel {

struct ResponseOutcome {
  // The envelope's messages when the body is the result envelope and its first message has a
  // text, whatever the status was; then the call counts as failed.
  std::vector<ApiResponseMessage> messages;
  // Without such messages: the call's own error, if any.
  Error failure;

  // What the debug lines tell, in order: the request line, the body (masked when printed), a note.
  std::optional<std::string> requestLine;
  std::string_view body;  // the answer's, so valid while the response it was read from lives
  std::string note;
  std::vector<std::string> leftOut;  // the answer's: what reading it left out

  bool Failed() const { return !messages.empty() || failure; }
};

// Reads the call that gave `response` (none when no answer came) and `reqErr`.
ResponseOutcome ReadResponse(const std::optional<HttpResponse>& response, const Error& reqErr);

// "[<METHOD>] <path> - <status line>" of the request `response` answers, the path without query.
std::string RequestLine(const HttpResponse& response);

}  // namespace vandrel
