#pragma once
// "vandrel create ...": an access key of the user, a backup of a stage, a project, a stage, and a project's repository
// credentials (a personal access token, or an SSH key pair the platform makes).

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "flags/stage.hpp"

namespace commands::create {

struct AccessKeyOptions {};

struct BackupOptions {
  std::string project;      // -p/--project
  std::string stage;        // -s/--stage
  std::string displayName;  // --display-name
};

struct PatOptions {
  std::string project;  // -p/--project
  std::string name;     // --name
  std::string token;    // --token
};

struct ProjectOptions {
  std::string project;      // the argument
  std::string gitUrl;       // --git-url
  std::string displayName;  // --display-name
};

struct SshOptions {
  std::string project;  // -p/--project
};

struct StageOptions {
  std::string project;      // -p/--project
  std::string stage;        // the argument
  std::string displayName;  // --display-name
  flags::Stage type;        // --type
  std::string outpost;      // --outpost-uri: the outpost's name, looked up for its address
};

vandrel::Error runCreateAccessKey(Env& env, const AccessKeyOptions& options);
vandrel::Error runCreateBackup(Env& env, const BackupOptions& options);
vandrel::Error runCreatePat(Env& env, const PatOptions& options);
vandrel::Error runCreateProject(Env& env, const ProjectOptions& options);
vandrel::Error runCreateSsh(Env& env, const SshOptions& options);
vandrel::Error runCreateStage(Env& env, const StageOptions& options);

// Each registers its command's flags and adds it to the group.
void AddAccessKey(cli::Command& group);
void AddBackup(cli::Command& group);
void AddPat(cli::Command& group);
void AddProject(cli::Command& group);
void AddSsh(cli::Command& group);
void AddStage(cli::Command& group);

}  // namespace commands::create
