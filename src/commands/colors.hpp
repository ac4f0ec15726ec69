#pragma once
// The text colours of status and yes/no cells: green for a healthy end state, yellow for a state
// in between, gray for pending, archived or absent, red for failures and unknown values. A colour
// goes with the text beside it, never into it: plain text while colour is off.

#include <string>

#include "message/styled_text.hpp"

namespace commands {

inline message::StyledText Green(std::string text) { return {std::move(text), "32"}; }
inline message::StyledText Yellow(std::string text) { return {std::move(text), "33"}; }
inline message::StyledText Gray(std::string text) { return {std::move(text), "90"}; }
inline message::StyledText Red(std::string text) { return {std::move(text), "31"}; }
inline message::StyledText LightRed(std::string text) { return {std::move(text), "91"}; }

}  // namespace commands
