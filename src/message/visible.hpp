#pragma once
// Text from the platform on its way to the terminal: a control character in it could retitle,
// recolour or redraw the terminal, so each one is shown as a visible escape instead.

#include <string>
#include <string_view>

namespace message {

// `text` with every control character but tab and line break (a carriage return right before a
// line break included) shown as an escape: C0 and DEL as "\x1b", C1 as "\u009b". Everything
// else, invalid UTF-8 too, is left as it is.
std::string Visible(std::string_view text);

// Whether Visible would change `text`: most text has no control character at all.
bool NeedsEscapes(std::string_view text);

}  // namespace message
