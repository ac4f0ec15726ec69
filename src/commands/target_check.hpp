#pragma once
// The first step of a handler that works on a project's resources: the missing-project report
// (help, error, hints) for an empty project, then the check of the names that go into the path.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "commands/env.hpp"

namespace commands {

// `project` is given with --project; `others` as CheckPathNames takes them ({"--stage", stage}).
[[nodiscard]] vandrel::Error CheckTarget(
    const Env& env, const std::string& project,
    std::initializer_list<std::pair<std::string_view, std::string_view>> others = {});

}  // namespace commands
