#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body of the request that runs a command in a component: the program, then its arguments.
#define VANDREL_EXEC_REQUEST_FIELDS(REQ, OPT) \
  REQ(Command, "command", List<std::string>)  \
  OPT(Tty, "tty", bool)
VANDREL_RECORD(ExecRequest, VANDREL_EXEC_REQUEST_FIELDS)

}  // namespace vandrel
