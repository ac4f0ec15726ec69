#pragma once
// The ending of commands that change something, and the shapes of their handlers.
//
// Every changing command ends with ReportChange: report the call, then the raw output (-o
// json/yaml) of what came back, or else the success line that names what changed. A command that
// makes one changing call within a project is RunProjectChange whole; suspend and resume are
// RunStagePost. A command that changes what the platform stores whole (a list of rules or
// identities, an ingress configuration, a project's members) is ReadModifyWrite: read it, change it
// in memory, write it back. Nothing is written unless the read gave a record (or a 404 from which
// the change starts empty): a read that failed, and a 2xx read that held nothing, end with an
// error line and status 1, since writing back an empty value would replace whatever is stored.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "utils/printable.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"
#include "vandrel/api_request.hpp"
#include "vandrel/client.hpp"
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

// The project and name checks, the call through the session, then ReportChange. `call` makes the
// request on the client it is given and returns its Execute() result.
template <class Call>
vandrel::Error RunProjectChange(Env& env, const std::string& project,
                                std::initializer_list<operations::PathName> names,
                                const ChangeText& text, Call call) {
  if (vandrel::Error err = CheckTarget(env, project, names)) return err;
  return ReportChange(env, text, env.session.WithClient(call));
}

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

// One POST on the stage the argument names. `post` makes the request on the pipeline service:
// (service, context, project, stage). "Failed to <verb> stage" on failure (a connection closed
// before the answer leaves "the stage may have been <done>"), "Stage '<stage>' <done> successfully"
// on success.
template <class Post>
vandrel::Error RunStagePost(Env& env, const StageOptions& options, const std::string& verb, const std::string& done,
                            Post post) {
  return RunProjectChange(env, options.project, {{"<stage>", options.stage}},
                          {{"Failed to " + verb + " stage", "the stage may have been " + done},
                           "Stage '" + options.stage + "' " + done + " successfully"},
                          [&](vandrel::APIClient& client) {
                            return post(client.PipelineAPI, env.ctx, options.project, options.stage)
                                .Execute();
                          });
}

// The project flag and the completion of the stage argument on `command`, added to `group`.
void AddStagePost(cli::Command& group, cli::Command& command, StageOptions& options);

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

}  // namespace commands
