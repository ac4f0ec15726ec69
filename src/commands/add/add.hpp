#pragma once
// "vandrel add ...": the commands that add to what a project or a stage configuration holds.
// Each changes the platform's stored list or record by ReadModifyWrite (read_modify_write.hpp),
// except the auto-build webhook and config-data, which have calls of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::add {

struct AutoBuildOptions {
  std::string project;
  bool renewSecret = false;  // --renew-secret
};

struct AutoReleaseOptions {
  std::string project, stage, branch;
  std::string config;     // -c/--config; empty: the stage's current configuration
  bool disabled = false;  // --disabled
};

struct ConfigDataOptions {
  std::string project, stage, config;
  std::vector<std::string> env;   // --env KEY=VALUE, commas kept
  std::vector<std::string> file;  // --file PATH, commas kept
};

struct ConfigIdentityOptions {
  std::string project, stage, config;
  std::string identity, aws, azure, gcp;
};

struct ConfigIngressOptions {
  std::string project, stage, config;
  std::string component, host, fqdn, path, provider, authProvider;
  std::vector<std::string> allowedIps;
  std::optional<std::int32_t> port;  // only when given on the command line
  std::optional<bool> sticky;        // only when given on the command line
};

struct ConfigIngressAuthOptions {
  std::string project, stage, config;
  std::string name, type, userNameHeader, oidcDiscoveryUrl, clientId, clientSecret, oauthCallbackUri;
  std::vector<std::string> users, oauthScopes{"openid"}, groups;
  std::optional<bool> tlsVerify;  // only when given on the command line
};

struct MemberOptions {
  std::string project, member;
  std::string role;  // "member", "owner" or empty
};

vandrel::Error runAddAutoBuild(Env& env, const AutoBuildOptions& options);
vandrel::Error runAddAutoRelease(Env& env, const AutoReleaseOptions& options);
vandrel::Error runAddConfigData(Env& env, const ConfigDataOptions& options);
vandrel::Error runAddConfigIdentity(Env& env, const ConfigIdentityOptions& options);
vandrel::Error runAddConfigIngress(Env& env, const ConfigIngressOptions& options);
vandrel::Error runAddConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options);
vandrel::Error runAddMember(Env& env, const MemberOptions& options);

// Each registers its command's flags and adds it to the group.
void AddAutoBuild(cli::Command& group);
void AddAutoRelease(cli::Command& group);
void AddConfigData(cli::Command& group);
void AddConfigIdentity(cli::Command& group);
void AddConfigIngress(cli::Command& group);
void AddConfigIngressAuth(cli::Command& group);
void AddMember(cli::Command& group);

}  // namespace commands::add
