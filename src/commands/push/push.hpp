#pragma once
// "vandrel push build" asks the platform to build a project's repository; "vandrel push release"
// deploys a build, a configuration or both to a stage, optionally waiting first for the build to
// succeed (--when-ready) and afterwards for the release to be deployed (--wait).

#include <optional>
#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "operations/wait_release.hpp"

namespace commands::push {

struct BuildOptions {
  std::string project;  // -p/--project
  std::string branch;   // --branch, never with --commit
  std::string commit;   // --commit: 7 to 40 lowercase hexadecimal characters
  bool force = false;   // --force
};

struct ReleaseOptions {
  std::string project;     // -p/--project
  std::string stage;       // -s/--stage
  std::string build;       // -b/--build
  std::string config;      // -c/--config
  bool whenReady = false;  // --when-ready: wait for the build to succeed first
  bool wait = false;       // --wait: wait for the release to be deployed
};

vandrel::Error runPushBuild(Env& env, const BuildOptions& options);
vandrel::Error runPushRelease(Env& env, const ReleaseOptions& options);

// The waits of push release, each with its spinner on standard error and its final lines; a
// failure has been printed and comes back as a reported error.
vandrel::Error waitForBuildReady(Env& env, const std::string& project, const std::string& build);
vandrel::Error waitForReleaseDeployed(Env& env, const std::string& project, const std::string& stage,
                                      const vandrel::Release& release);

// Why a release wait did not end deployed, its parts joined with "; "; empty when it did.
std::string releaseWaitProblem(const std::optional<operations::WaitForReleaseResult>& result,
                               const std::string& project, const std::string& stage);

void AddBuild(cli::Command& group);
void AddRelease(cli::Command& group);

}  // namespace commands::push
