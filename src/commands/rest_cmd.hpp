#pragma once
// "vandrel rest" (hidden, experimental): one raw request below the active endpoint with the
// stored credentials, and its answer printed. The address is only ever the endpoint followed by a
// path, so that the credentials never reach another host.

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "flags/method.hpp"

namespace commands {

extern cli::Command RestCmd;

namespace rest {
extern flags::Method method;        // --method
extern std::string uri;             // --uri
extern std::vector<std::string> params;  // --query
extern std::string body;            // --body
}  // namespace rest

// Registers the command's flags; once per process, before the command line is parsed.
void InitRest();

}  // namespace commands
