#pragma once
// "vandrel create pat": store a project's personal access token.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::create {

struct PatOptions {
  std::string project;  // -p/--project
  std::string name;     // --name
  std::string token;    // --token
};

vandrel::Error runCreatePat(Env& env, const PatOptions& options);

void AddPat(cli::Command& group);

}  // namespace commands::create
