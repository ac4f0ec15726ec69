#pragma once
// Logs of a component, a stage or a build, and a project's notifications, each read as one
// bounded page.

#include <cstdint>
#include <string>

#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct LogsOptions {
  std::string Project;
  std::string Stage;      // stage and component logs
  std::string Component;  // component logs
  std::string Build;      // build logs
  std::string Query;      // passed to the platform; empty: no filter
  std::string Since;      // a span back from now, "2m4s" or "30d8h5m20s"; empty: no lower bound
  std::int32_t Size = 0;  // zero or negative: 100
};

struct NotificationsOptions {
  std::string Project;
  std::string Since;      // a span back from now; excludes SinceTime
  std::string SinceTime;  // an RFC 3339 time or a related layout; excludes Since
  std::int32_t From = 0;
  std::int32_t Size = 0;  // zero or negative: 100
};

// Each sends query, since (the zero time without a bound), from=0 and size.
Result<vandrel::LogResult> GetComponentLogs(const Ctx& ctx, const Client& client, LogsOptions o);
Result<vandrel::LogResult> GetStageLogs(const Ctx& ctx, const Client& client, LogsOptions o);
Result<vandrel::LogResult> GetBuildLogs(const Ctx& ctx, const Client& client, LogsOptions o);

Result<vandrel::Notifications> GetProjectNotifications(const Ctx& ctx, const Client& client, NotificationsOptions o);

}  // namespace operations
