/*
 * Turns the caller's options into one page request for logs or notifications and hands it to Call.
 * The lower time bound is worked out first, and a span or time that does not parse returns before
 * Call is reached. The three log reads differ in their endpoint and error text and share ReadLogs
 * for the rest. A zero timestamp has two meanings here: from the time parsers it is a failure,
 * from parseSince it means that no bound was given.
 */
#include "operations/logs.hpp"

#include "operations/plain.hpp"
#include "operations/quote.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"

namespace operations {

namespace {

constexpr std::int32_t kDefaultSize = 100;

// 0 and -5 become 100, while 250 stays; no upper limit is applied here.
std::int32_t size(std::int32_t requested) { return requested > 0 ? requested : kDefaultSize; }

Result<vandrel::Timestamp> parseSpan(const Ctx& ctx, const std::string& since) {
  // The current time comes from the context's clock: at 12:00:00, "2m4s" gives 11:57:56. A failed
  // parse comes back as the zero time and must become an error here, or it would pass for a
  // request without a bound.
  vandrel::Timestamp from = utils::ParseHumanizedTime(since, utils::ClockOf(ctx)->Now());
  if (from.IsZero()) {
    return {std::nullopt, vandrel::NewError("could not parse 'since' duration " + Quote(since) +
                                            " (examples: \"2m4s\", \"30d8h5m20s\")")};
  }
  return {from, vandrel::Error()};
}

Result<vandrel::Timestamp> parseSince(const Ctx& ctx, const LogsOptions& o) {
  if (o.Since.empty()) return {vandrel::Timestamp(), vandrel::Error()};
  return parseSpan(ctx, o.Since);
}

// Two bounds at once are refused, so neither silently wins over the other. With both empty the
// result is the zero time and no error.
Result<vandrel::Timestamp> parseSince(const Ctx& ctx, const NotificationsOptions& o) {
  if (!o.Since.empty() && !o.SinceTime.empty()) {
    return {std::nullopt, vandrel::NewError("since and since_time are mutually exclusive")};
  }
  if (!o.Since.empty()) return parseSpan(ctx, o.Since);
  if (o.SinceTime.empty()) return {vandrel::Timestamp(), vandrel::Error()};
  vandrel::Timestamp at = utils::ParseRFC3339Time(o.SinceTime);
  if (at.IsZero()) {
    return {std::nullopt, vandrel::NewError("could not parse 'since_time' timestamp " + Quote(o.SinceTime) +
                                            " (examples: \"2022-03-29T14:35Z\", \"2022-03-29T16:35+02:00\")")};
  }
  return {at, vandrel::Error()};
}

// A template because each log endpoint has a request type of its own; it needs Query, Since, From
// and Size to chain.
template <class Request>
Result<vandrel::LogResult> ReadLogs(const Ctx& ctx, const LogsOptions& o, const Request& request,
                                    std::string_view contextText) {
  auto [since, err] = parseSince(ctx, o);
  if (err) return {std::nullopt, err};
  return Call(request.Query(o.Query).Since(*since).From(0).Size(size(o.Size)), contextText);
}

}  // namespace

Result<vandrel::LogResult> GetComponentLogs(const Ctx& ctx, const Client& client, LogsOptions o) {
  return ReadLogs(
      ctx, o,
      client.PipelineAPI.PipelineProjectsProjectStagesStageComponentsComponentLogsGet(ctx, o.Project, o.Stage, o.Component),
      "failed to get component logs");
}
Result<vandrel::LogResult> GetStageLogs(const Ctx& ctx, const Client& client, LogsOptions o) {
  return ReadLogs(ctx, o, client.PipelineAPI.PipelineProjectsProjectStagesStageLogsGet(ctx, o.Project, o.Stage),
                  "failed to get stage logs");
}
Result<vandrel::LogResult> GetBuildLogs(const Ctx& ctx, const Client& client, LogsOptions o) {
  return ReadLogs(ctx, o, client.PipelineAPI.PipelineProjectsProjectBuildsBuildLogsGet(ctx, o.Project, o.Build),
                  "failed to get build logs");
}

Result<vandrel::Notifications> GetProjectNotifications(const Ctx& ctx, const Client& client, NotificationsOptions o) {
  auto [since, err] = parseSince(ctx, o);
  if (err) return {std::nullopt, err};
  // Unlike the log reads, this passes the caller's From on unchanged, so later pages can be asked
  // for.
  return Call(client.PipelineAPI.PipelineProjectsProjectNotificationsGet(ctx, o.Project)
                  .Since(*since)
                  .From(o.From)
                  .Size(size(o.Size)),
              "failed to get project notifications");
}

}  // namespace operations
