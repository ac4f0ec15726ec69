#pragma once
// "vandrel mcp serve": the program as a Model Context Protocol server on standard input and
// output, for an agent's host application that starts it as a child process.

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::mcp {

struct ServeOptions {
  bool accessKeySet = false;  // --access-key was on the command line; its text is the Env's
};

// Serves until the client closes the input or the user interrupts (both no error); a start-up
// failure or another end of the session is the error.
vandrel::Error runMcpServe(Env& env, const ServeOptions& options);

void AddServe(cli::Command& group);

}  // namespace commands::mcp
