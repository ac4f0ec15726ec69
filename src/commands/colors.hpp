#pragma once
// The text colours of status and yes/no cells: green for a healthy end state, yellow for a state
// in between, gray for pending, archived or absent, red for failures and unknown values. Plain
// text while colour is off.

#include <string>
#include <string_view>

#include "message/printers.hpp"

namespace commands {

inline std::string Green(std::string_view text) { return message::Colorize(text, "32"); }
inline std::string Yellow(std::string_view text) { return message::Colorize(text, "33"); }
inline std::string Gray(std::string_view text) { return message::Colorize(text, "90"); }
inline std::string Red(std::string_view text) { return message::Colorize(text, "31"); }
inline std::string LightRed(std::string_view text) { return message::Colorize(text, "91"); }

}  // namespace commands
