#pragma once
// "vandrel rest" (hidden, experimental): one raw request below the active endpoint with the
// stored credentials, and its answer printed. The address is only ever the endpoint followed by a
// path, so that the credentials never reach another host.

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "flags/method.hpp"

namespace commands::root {

struct RestOptions {
  flags::Method method;             // --method
  std::string uri;                  // --uri
  std::vector<std::string> params;  // --query
  std::string body;                 // --body: the text, or "@<file>"
};

vandrel::Error runRest(Env& env, const RestOptions& options);

void AddRest(cli::Command& root);

}  // namespace commands::root
