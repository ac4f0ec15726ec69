#pragma once
// The one ending of commands that change something: report the call, then the raw output
// (-o json/yaml) of what came back, or else the success line that names what changed.

#include <functional>
#include <string>

#include "commands/env.hpp"
#include "utils/printable.hpp"
#include "vandrel/api_request.hpp"
#include "vandrel/failure_text.hpp"

namespace commands {

struct ChangeText {
  // "Failed to create stage"; a request that is not sent twice also says what a connection closed
  // before the answer leaves open: {"Failed to start component", "the component may have been started"}
  vandrel::FailureText failure;
  std::string success;  // "Stage 'qa' created"
  // What follows the success line (a table of the new record, an information line); never runs
  // after raw output.
  std::function<void()> details = {};
};

// The steps on a call's parts: `raw` is what -o json/yaml prints.
vandrel::Error ReportChange(const Env& env, const ChangeText& text, const utils::Printable& raw,
                            const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& err);

// A call that returns a record: the raw output is the record.
template <class T>
vandrel::Error ReportChange(const Env& env, const ChangeText& text, const vandrel::ApiResult<T>& result) {
  return ReportChange(env, text, utils::Printable(result.value), result.response, result.err);
}

// A call that returns no record: the raw output is its HTTP answer, and no success line follows it.
inline vandrel::Error ReportChange(const Env& env, const ChangeText& text, const vandrel::ApiResult<void>& result) {
  return ReportChange(env, text, utils::Printable(result.response), result.response, result.err);
}

}  // namespace commands
