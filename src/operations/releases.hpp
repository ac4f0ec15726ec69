#pragma once
// A stage's releases: their reads and the push of a new one.

#include <string>

#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct ReleaseOptions {
  std::string Project;
  std::string Stage;
  std::string Release;
};

struct PushReleaseOptions {
  std::string Project;
  std::string Stage;
  std::string Build;   // build to deploy
  std::string Config;  // stage configuration to deploy
};

Result<vandrel::List<vandrel::Release>> ListReleases(const Ctx& ctx, const Client& client, ReleaseOptions o);
Result<vandrel::Release> GetRelease(const Ctx& ctx, const Client& client, ReleaseOptions o);
// A stage without a current release answers 404, which is an error like any other.
Result<vandrel::Release> GetCurrentRelease(const Ctx& ctx, const Client& client, ReleaseOptions o);

// "build or config must be provided" when both are empty, before any request; sends each only
// when given, never as a trial run.
Result<vandrel::Release> PushRelease(const Ctx& ctx, const Client& client, PushReleaseOptions o);

}  // namespace operations
