#pragma once
// What delete project and delete stage share: the platform archives a deleted project or stage and tells up to when it
// can be restored.

#include <optional>
#include <string>

#include "commands/handler.hpp"
#include "vandrel/timestamp.hpp"

namespace commands::del {

// The end of the success line of an archived project or stage: "has been archived and can be restored up to <when>",
// the time left out when the platform sent none.
std::string Archived(const Env& env, const std::optional<vandrel::Timestamp>& deletionDue);

}  // namespace commands::del
