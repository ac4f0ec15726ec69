#pragma once
// The one shape of a plain operation: one REST call, its outcome through CheckResponse, and the
// decoded result handed back as it came (absent too). A call without a result gives the
// ResponseStatus of its answer instead. A call that changes something says what a connection
// closed before the answer leaves open ({"failed to stop component", "the component may have been
// stopped"}). A plain operation is then one line:
//
//   Result<vandrel::Build> GetBuild(const vandrel::Context& ctx, const vandrel::APIClient& client, BuildOptions o) {
//     return Call(client.PipelineAPI.PipelineProjectsProjectBuildsBuildGet(ctx, o.Project, o.Build),
//                 "failed to get build");
//   }

#include <string_view>
#include <utility>

#include "operations/check_response.hpp"
#include "operations/response_status.hpp"
#include "operations/result.hpp"

namespace operations {

// Sends `request` and gives the ResponseStatus of its answer, whatever the answer's body held.
template <class Request>
Result<ResponseStatus> CallStatus(const Request& request, const vandrel::FailureText& context) {
  auto answer = request.Execute();
  if (vandrel::Error err = CheckResponse(answer.response, answer.err, context)) return {std::nullopt, err};
  return {statusFromResponse(answer.response), vandrel::Error()};
}

template <class Request>
auto Call(const Request& request, const vandrel::FailureText& context) {
  using Answer = decltype(request.Execute());
  if constexpr (requires(Answer a) { a.value; }) {
    using T = typename decltype(Answer::value)::value_type;
    Answer answer = request.Execute();
    if (vandrel::Error err = CheckResponse(answer.response, answer.err, context)) {
      return Result<T>{std::nullopt, err};
    }
    return Result<T>{std::move(answer.value), vandrel::Error()};
  } else {
    return CallStatus(request, context);
  }
}

// The read a change starts from: a 2xx answer without a value fails it with
// "<contextText>: the answer held no <what>", since writing back an empty value would replace
// whatever is stored.
template <class T>
Result<T> Held(Result<T> read, std::string_view contextText, std::string_view what) {
  if (read.err || read.value) return read;
  return {std::nullopt,
          vandrel::NewError(std::string(contextText) + ": the answer held no " + std::string(what))};
}

}  // namespace operations
