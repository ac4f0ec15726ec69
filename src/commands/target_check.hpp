#pragma once
// The first step of a handler that works on a project's resources: the missing-project report
// (help, error, hints) for an empty project, then the check of the names that go into the path.

#include <initializer_list>
#include <string>

#include "commands/env.hpp"
#include "operations/names.hpp"

namespace commands {

// `project` is given with --project; `others` as CheckPathNames takes them ({"--stage", stage}).
[[nodiscard]] vandrel::Error CheckTarget(
    const Env& env, const std::string& project,
    std::initializer_list<operations::PathName> others = {});

}  // namespace commands
