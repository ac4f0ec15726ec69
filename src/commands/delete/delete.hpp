#pragma once
// "vandrel delete ...": one of the user's access keys, a stage configuration, a project's personal access token or SSH
// key pair, a project or a stage. The platform archives a deleted project or stage and tells up to when it can be
// restored.

#include <optional>
#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "vandrel/timestamp.hpp"

namespace commands::del {

struct AccessKeyOptions {
  std::string key;  // the argument
};

struct ConfigOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  std::string config;   // the argument
};

// delete pat and delete ssh.
struct ProjectKeyOptions {
  std::string project;  // -p/--project
};

struct ProjectOptions {
  std::string project;  // the argument
};

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

vandrel::Error runDeleteAccessKey(Env& env, const AccessKeyOptions& options);
vandrel::Error runDeleteConfig(Env& env, const ConfigOptions& options);
vandrel::Error runDeletePat(Env& env, const ProjectKeyOptions& options);
vandrel::Error runDeleteProject(Env& env, const ProjectOptions& options);
vandrel::Error runDeleteSsh(Env& env, const ProjectKeyOptions& options);
vandrel::Error runDeleteStage(Env& env, const StageOptions& options);

// Each registers its command's flags and adds it to the group.
void AddAccessKey(cli::Command& group);
void AddConfig(cli::Command& group);
void AddPat(cli::Command& group);
void AddProject(cli::Command& group);
void AddSsh(cli::Command& group);
void AddStage(cli::Command& group);

// The end of the success line of an archived project or stage: "has been archived and can be restored up to <when>",
// the time left out when the platform sent none.
std::string Archived(const Env& env, const std::optional<vandrel::Timestamp>& deletionDue);

}  // namespace commands::del
