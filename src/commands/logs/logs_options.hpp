#pragma once
// The options of the logs commands: "vandrel logs build|component|stage" show the log lines the platform keeps for a
// build, a stage or one component of a stage, paged from the oldest wanted one and, with --follow, followed.

#include <string>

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

}  // namespace commands::logs
