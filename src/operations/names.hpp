#pragma once
// Operations that make several calls check every name they will put into a path before the
// first one, by the catalogue's own rule, so that a refused name never leaves half the work done;
// the commands check the names from their command line by the same rule, in the user's terms.

#include <initializer_list>
#include <string>
#include <string_view>

#include "operations/check_response.hpp"
#include "base/error.hpp"

namespace operations {

struct PathName {
  // "project", as the catalogue names it in its errors; from the command line, as the user gave it
  // ("--project", "<stage>")
  std::string_view name;
  std::string_view value;
};

// The first refusal of vandrel::CheckPathValue for a `method` request, or none.
[[nodiscard]] vandrel::Error CheckPathNames(std::string_view method, std::initializer_list<PathName> names);

// Names from the command line, checked by the same rule as a read's: a name "." or ".." would
// address another resource, and gets the error `Invalid value ".." for --project: "." and ".."
// are not names` before any request. An empty name is left to the request, which sends it for a
// read and refuses it for a change.
[[nodiscard]] vandrel::Error CheckPathNames(std::initializer_list<PathName> given);

// Sends `read` to learn whether a name is free: it is when the answer is 404. A read that
// succeeds gives the error `takenText`; any other failure goes through CheckResponse with
// `contextText`.
template <class Request>
vandrel::Error CheckNameFree(const Request& read, std::string_view contextText, std::string takenText) {
  auto answer = read.Execute();
  vandrel::Error err = CheckResponse(answer.response, answer.err, contextText);
  if (!err) return vandrel::NewError(std::move(takenText));
  if (answer.response && answer.response->statusCode == 404) return vandrel::Error();
  return err;
}

}  // namespace operations
