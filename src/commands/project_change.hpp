#pragma once
// The whole handler of a command that makes one changing call within a project: the project and name checks, the call
// through the session, then the one ending of changing commands.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "commands/change.hpp"
#include "commands/target_check.hpp"
#include "vandrel/client.hpp"

namespace commands {

// `call` makes the request on the client it is given and returns its Execute() result.
template <class Call>
vandrel::Error RunProjectChange(Env& env, const std::string& project,
                                std::initializer_list<operations::PathName> names,
                                const ChangeText& text, Call call) {
  if (vandrel::Error err = CheckTarget(env, project, names)) return err;
  return ReportChange(env, text, env.session.WithClient(call));
}

}  // namespace commands
