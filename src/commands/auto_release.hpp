#pragma once
// What "add auto-release" and "remove auto-release" share: their stage, branch and config flags,
// and the read and the write of a stage's whole list of rules.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands {

// -s/--stage and --branch (both required), -c/--config.
void AddAutoReleaseFlags(cli::Command& command, std::string& stage, std::string& branch, std::string& config,
                         const std::string& project);

vandrel::ApiResult<std::optional<vandrel::List<vandrel::ContinuousDeliveryConfiguration>>> ReadAutoReleases(
    Env& env, const std::string& project, const std::string& stage);
vandrel::ApiResult<std::optional<vandrel::ApiResponse>> WriteAutoReleases(
    Env& env, const std::string& project, const std::string& stage,
    vandrel::List<vandrel::ContinuousDeliveryConfiguration> rules);

}  // namespace commands
