#pragma once
// The first steps of a handler with a project flag: the missing-project report, then the check of every name that goes
// into the request path (the project's too).

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "commands/env.hpp"
#include "vandrel/error.hpp"

namespace commands {

[[nodiscard]] vandrel::Error CheckTarget(
    const Env& env, const std::string& project,
    std::initializer_list<std::pair<std::string_view, std::string_view>> names = {});

}  // namespace commands
