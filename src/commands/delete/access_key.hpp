#pragma once
// "vandrel delete access-key <key-id>": delete access-keys.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::del {

struct AccessKeyOptions {
  std::string key;  // the argument
};

vandrel::Error runDeleteAccessKey(Env& env, const AccessKeyOptions& options);

// Registers the command's flags and adds it to the group.
void AddAccessKey(cli::Command& group);

}  // namespace commands::del
