#pragma once
// What the three logs commands share: their flags, and the handler on the one paging and follow
// loop, given how to make the command's request.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "commands/logs/logs_options.hpp"
#include "commands/page_follow.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace commands::logs {

// The options every logs command shares; the commands' flags are bound to them.
LogsOptions& Options();

// One printed line: "2024-05-01 10:00:00.123456Z: web:b12 - hi", the time in the local zone cut
// to microseconds, then the component and build that the entry names, then its text, trimmed.
std::string LogLine(const vandrel::LogEntry& entry);

// --query, --since, --since-time (never together with --since) and --follow.
void AddLogsFlags(cli::Command& command, LogsOptions& options);

// `request` makes the command's request on the client it is given, path set, inputs not.
template <class Request>
vandrel::Error RunLogs(Env& env, const LogsOptions& options,
                       std::initializer_list<operations::PathName> names, Request request) {
  if (vandrel::Error err = CheckTarget(env, options.project, names)) return err;
  Feed<vandrel::LogResult> feed{
      .fetch =
          [&](const vandrel::Timestamp& after, std::optional<std::int32_t> from) {
            return env.session.WithClient([&](vandrel::APIClient& client) {
              return ExecutePage(request(client).Query(options.query).Since(after).Size(kEntriesPerPage), from);
            });
          },
      .time = [](const vandrel::LogEntry& entry) { return entry.GetTimestamp(); },
      .print = [](const vandrel::LogEntry& entry) { message::PrintReceived(LogLine(entry)); },
      .showPage = {},
      .failure = "Failed to get logs",
      .emptyWarning = "Could not find any logs",
  };
  return RunFeed(env, feed, {options.since, options.sinceTime, options.follow});
}

}  // namespace commands::logs
