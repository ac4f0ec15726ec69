#pragma once
// "vandrel remove ...": the commands that take out of what a project or a stage configuration
// holds, by ReadModifyWrite (read_modify_write.hpp) where the platform stores it whole.

#include <optional>
#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::remove {

struct AutoBuildOptions {
  std::string project;
};

struct AutoReleaseOptions {
  std::string project, stage, branch;
  std::string config;  // -c/--config; empty: the rules without one
};

struct ConfigDataOptions {
  std::string project, stage, config;
  std::vector<std::string> keys;  // --key, commas split
};

struct ConfigIdentityOptions {
  std::string project, stage, config, identity;
};

struct ConfigIngressOptions {
  std::string project, stage, config, component;
  // Each filter only when given on the command line, an empty value included.
  std::optional<std::string> host, fqdn, path;
};

struct ConfigIngressAuthOptions {
  std::string project, stage, config, name;
};

struct MemberOptions {
  std::string project, member;
};

vandrel::Error runRemoveAutoBuild(Env& env, const AutoBuildOptions& options);
vandrel::Error runRemoveAutoRelease(Env& env, const AutoReleaseOptions& options);
vandrel::Error runRemoveConfigData(Env& env, const ConfigDataOptions& options);
vandrel::Error runRemoveConfigIdentity(Env& env, const ConfigIdentityOptions& options);
vandrel::Error runRemoveConfigIngress(Env& env, const ConfigIngressOptions& options);
vandrel::Error runRemoveConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options);
vandrel::Error runRemoveMember(Env& env, const MemberOptions& options);

void AddAutoBuild(cli::Command& group);
void AddAutoRelease(cli::Command& group);
void AddConfigData(cli::Command& group);
void AddConfigIdentity(cli::Command& group);
void AddConfigIngress(cli::Command& group);
void AddConfigIngressAuth(cli::Command& group);
void AddMember(cli::Command& group);

}  // namespace commands::remove
