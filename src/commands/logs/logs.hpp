#pragma once
// "vandrel logs build|component|stage": the log lines the platform keeps for a build, a stage or
// one component of a stage, paged from the oldest wanted one and, with --follow, followed.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "vandrel/records.hpp"

namespace commands::logs {

// The flags and argument of the three commands; each uses the names its path needs.
struct LogsOptions {
  std::string project;    // -p/--project
  std::string stage;      // -s/--stage (logs component), <stage> (logs stage)
  std::string build;      // <build>
  std::string component;  // <component>
  std::string query;      // --query, sent also when empty
  std::string since;      // --since, a span back from now
  std::string sinceTime;  // --since-time, an RFC 3339 time
  bool follow = false;    // --follow
};

vandrel::Error runLogsBuild(Env& env, const LogsOptions& options);
vandrel::Error runLogsComponent(Env& env, const LogsOptions& options);
vandrel::Error runLogsStage(Env& env, const LogsOptions& options);

// One printed line: "2024-05-01 10:00:00.123456Z: web:b12 - hi", the time in the local zone cut
// to microseconds, then the component and build that the entry names, then its text, trimmed.
std::string LogLine(const vandrel::LogEntry& entry);

void AddBuild(cli::Command& group);
void AddComponent(cli::Command& group);
void AddStage(cli::Command& group);

}  // namespace commands::logs
