/*
 * Sorts the answer to a lookup into free, existing or unknown.
 */
#include "commands/create/existence.hpp"

#include "utils/check.hpp"
#include "utils/response.hpp"

namespace commands::create {

ExistenceCheck CheckExistence(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& err,
                              const std::string& failure) {
  bool notFound = response && response->statusCode == 404;
  // The 404 is tested first because it means Free even when err is set.
  if (notFound || !err) {
    if (response) utils::PrintResponseDebug(*response);
    return {notFound ? Existence::Free : Existence::Exists, {}};
  }
  vandrel::Error reported = utils::PrintResponse(response, err, failure);
  // Unknown must carry an error: the caller returns it, and an empty one would read as success.
  if (!reported) reported = vandrel::MakeError<utils::Err>(failure + ": " + err.Message());
  return {Existence::Unknown, reported};
}

}  // namespace commands::create
