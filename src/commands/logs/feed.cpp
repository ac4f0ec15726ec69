/*
 * Keeps the options record that the logs commands bind to, defines their common flags and turns a
 * log entry into its printed line. AddLogsFlags hands the parser pointers into the record, so
 * parsing fills what the handler reads later. LogLine is the print step of the feed that RunLogs
 * builds.
 */
#include "commands/logs/feed.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/text.hpp"
#include "utils/formats/local_time.hpp"

namespace commands::logs {

namespace {

// "2024-05-01 10:00:00.123456+02:00": the local zone, the fraction cut (not rounded) to six digits,
// "Z" for a zero offset.
std::string localMicros(const vandrel::Timestamp& time) {
  const utils::LocalFields zoned = utils::ToLocalFields(static_cast<std::time_t>(time.UnixSeconds()));
  const std::tm& local = zoned.fields;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, time.Nanos() / 1000);
  std::string out = text;
  // Seconds become whole minutes, and the sign is written apart from the absolute value: -12600
  // gives -210, then "-03:30".
  long offset = zoned.offset / 60;
  if (offset == 0) return out + "Z";
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  return out + text;
}

}  // namespace

LogsOptions& Options() {
  // Built on the first call, so command objects in other source files can bind to it during static
  // initialisation, whatever the order of the files.
  static LogsOptions options;
  return options;
}

void AddLogsFlags(cli::Command& command, LogsOptions& options) {
  cli::FlagSet& flags = command.Flags();
  flags.String(&options.query, "query", "", "", "filter logs by provided search term (case insensitive)");
  flags.String(&options.since, "since", "", "",
               "return logs newer than a relative duration like 5s, 2m, 3h or 5d3h7m10s (cannot be used with "
               "--since-time)");
  flags.String(&options.sinceTime, "since-time", "", "",
               R"(return logs after a specific date (RFC3339, cannot be used with --since), e.g. "2022-03-29T14:35Z" )"
               R"(or "2022-03-29T16:35+02:00")");
  flags.Bool(&options.follow, "follow", "", false, "stream logs to the console");
  // SinceValue reads --since-time last, so with both flags it would silently replace the --since
  // value.
  command.MarkFlagsMutuallyExclusive({"since", "since-time"});
}

std::string LogLine(const vandrel::LogEntry& entry) {
  std::string context = entry.GetComponent();
  // The colon stands only between two present parts: "web" and "b12" give "web:b12", a build alone
  // gives "b12".
  if (!entry.GetBuild().empty()) context += (context.empty() ? "" : ":") + entry.GetBuild();
  // An entry without a time shows none rather than the first instant of year 1.
  std::string line = entry.HasTimestamp() ? localMicros(entry.GetTimestamp()) : "";
  if (!context.empty()) line += (line.empty() ? "" : ": ") + context;
  if (!line.empty()) line += " - ";
  return vandrel::TrimSpace(line + entry.GetLog());
}

}  // namespace commands::logs
