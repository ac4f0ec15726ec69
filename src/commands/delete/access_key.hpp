#pragma once
// "vandrel delete access-key <key-id>": delete access-keys.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::del {

struct AccessKeyOptions {
  std::string key;  // the argument
};

vandrel::Error runDeleteAccessKey(Env& env, const AccessKeyOptions& options);

void AddAccessKey(cli::Command& group);

}  // namespace commands::del
