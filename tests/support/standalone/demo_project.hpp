#pragma once
// The project "demo" of the standalone fake platform, healthy by the program's own rules: its
// stages run, its components are deployed, and one user owns it. A pushed build runs for a few
// seconds and then succeeds; a pushed release rolls out for as long and is then the stage's active
// release with every component ready, so that the waits have something to follow. What the
// pushes, `create stage` and `delete stage` change is kept until the platform ends.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/http_server.hpp"

namespace standalone {

// The one user of the demo, for the platform's user records and the identity provider's claims.
struct DemoUser {
  static constexpr const char* kUid = "demo";
  static constexpr const char* kName = "Demo User";
  static constexpr const char* kEmail = "demo@example.invalid";
  static nlohmann::json Record() { return {{"uid", kUid}, {"name", kName}, {"email", kEmail}}; }
};

class DemoProject {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts with the live stages `stages`; those named "dev" and "prod" have a release of b2.
  // Pushed builds and releases settle `settleTime` after their push.
  DemoProject(nlohmann::json stages, Clock::duration settleTime);

  // The answer to a request of the projects API (below /v1/pipeline/projects); nothing for any
  // other path, or for a path of the demo project that it does not serve.
  std::optional<support::Answer> Serve(const support::RecordedRequest& request);

 private:
  struct Build {
    nlohmann::json record;  // without status and finish time, which depend on the clock
    std::string finishedAt;
    Clock::time_point settles;
  };
  struct Release {
    nlohmann::json record;  // without status and active
    Clock::time_point settles;
  };

  using Segments = std::vector<std::string>;
  std::optional<support::Answer> ServeBuilds(const support::RecordedRequest& request, const Segments& rest);
  std::optional<support::Answer> ServeStages(const support::RecordedRequest& request, const Segments& rest);
  std::optional<support::Answer> ServeStage(const support::RecordedRequest& request, const std::string& name,
                                            const Segments& rest);
  support::Answer PushBuild(const support::RecordedRequest& request);
  support::Answer PushRelease(const support::RecordedRequest& request, const std::string& stage);
  support::Answer Components(const std::string& stage) const;
  std::optional<support::Answer> ComponentStatus(const std::string& stage, const std::string& component) const;

  nlohmann::json BuildRecord(const Build& build) const;
  nlohmann::json ReleaseRecord(const std::string& stage, std::size_t index) const;
  Build* FindBuild(const std::string& name);
  nlohmann::json* FindStage(nlohmann::json& stages, const std::string& name);
  bool Settled(Clock::time_point settles) const { return Clock::now() >= settles; }

  const Clock::duration settleTime_;
  std::mutex mu_;
  nlohmann::json stages_;    // live
  nlohmann::json archived_;  // archived, with their deletion dates
  std::vector<Build> builds_;
  std::map<std::string, std::vector<Release>> releases_;  // per stage, oldest first
};

}  // namespace standalone
