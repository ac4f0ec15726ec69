#pragma once
// The one shape of the commands that change what the platform stores whole (a list of rules or
// identities, an ingress configuration, a project's members): read it, change it in memory, write
// it back, and end like every changing command (ReportChange). Nothing is written unless the read
// gave a record (or a 404 from which the change starts empty): a read that failed, and a 2xx read
// that held nothing, end with an error line and status 1, since writing back an empty value would
// replace whatever is stored.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "commands/change.hpp"
#include "commands/env.hpp"
#include "utils/response.hpp"
#include "vandrel/api_request.hpp"

namespace commands {

// Whether the call was answered with 404.
bool AnsweredNotFound(const std::optional<vandrel::HttpResponse>& response);

struct ReadStep {
  std::string what;  // "workload-identity": the failure reads "Failed to get workload-identity"
  // A 404 answer starts from an empty value instead of failing.
  bool emptyWhenNotFound = false;
  // When set, a 404 answer runs this instead, and nothing is written.
  std::function<vandrel::Error()> onNotFound{};
};

// What the change in memory decided: the texts of the write, or no write at all (the change has
// printed why; with `err` the run ends with status 1).
struct Change {
  std::optional<ChangeText> write;
  vandrel::Error err;

  static Change Write(ChangeText text) { return {std::move(text), {}}; }
  static Change Nothing(vandrel::Error err = {}) { return {std::nullopt, std::move(err)}; }
};

// "Failed to get <what>: the answer held no <what>", for a 2xx read without a record.
vandrel::Error HeldNothing(const std::string& what);

// The read's value, or its failure reported.
template <class T>
vandrel::Error TakeRead(vandrel::ApiResult<std::optional<T>>& read, const ReadStep& step, T& value) {
  if (step.emptyWhenNotFound && AnsweredNotFound(read.response)) {
    value = T{};
    return {};
  }
  if (vandrel::Error err = utils::PrintResponse(read.response, read.err, "Failed to get " + step.what)) return err;
  if (!read.value) return HeldNothing(step.what);
  value = std::move(*read.value);
  return {};
}

// `read()` gives the ApiResult of the read, `change(T&)` a Change, `write(T&&)` the ApiResult of
// the write, which goes to ReportChange.
template <class ReadCall, class ChangeCall, class WriteCall>
vandrel::Error ReadModifyWrite(const Env& env, const ReadStep& step, ReadCall read, ChangeCall change,
                               WriteCall write) {
  auto answer = read();
  if (step.onNotFound && AnsweredNotFound(answer.response)) return step.onNotFound();
  typename decltype(answer.value)::value_type value;
  if (vandrel::Error err = TakeRead(answer, step, value)) return err;
  Change decided = change(value);
  if (!decided.write) return decided.err;
  return ReportChange(env, *decided.write, write(std::move(value)));
}

// "<config> (<project>/<stage>)", as the success and error lines name a stage configuration.
std::string ConfigName(const std::string& config, const std::string& project, const std::string& stage);

}  // namespace commands
