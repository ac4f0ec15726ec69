#pragma once
// The waits of push release, optionally first for the build to succeed (--when-ready) and afterwards for the release
// to be deployed (--wait).

#include <optional>
#include <string>

#include "commands/handler.hpp"
#include "operations/wait_release.hpp"

namespace commands::push {

// Each with its spinner on standard error and its final lines; a failure has been printed and comes back as a
// reported error.
vandrel::Error waitForBuildReady(Env& env, const std::string& project, const std::string& build);
vandrel::Error waitForReleaseDeployed(Env& env, const std::string& project, const std::string& stage,
                                      const vandrel::Release& release);

// Why a release wait did not end deployed, its parts joined with "; "; empty when it did.
std::string releaseWaitProblem(const std::optional<operations::WaitForReleaseResult>& result,
                               const std::string& project, const std::string& stage);

}  // namespace commands::push
