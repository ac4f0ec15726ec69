#pragma once
// The cell of an on/off switch (enabled, active): "yes" in green, "no" in red.

#include "commands/colors.hpp"

namespace commands {

inline message::StyledText YesNo(bool on) { return on ? Green("yes") : Red("no"); }

}  // namespace commands
