#pragma once
// "vandrel exec": runs a command in a running component with the local console attached to it.

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::root {

struct ExecOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  // The positional arguments: the component, then after "--" the command and its arguments.
  std::vector<std::string> args;
  int argsLenAtDash = -1;  // how many stood before "--"; -1 without one
};

vandrel::Error runExec(Env& env, const ExecOptions& options);

void AddExec(cli::Command& root);

}  // namespace commands::root
