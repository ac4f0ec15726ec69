#pragma once
// Text from the platform on its way to the terminal: a control character in it could retitle,
// recolour or redraw the terminal, so each one is shown as a visible escape instead.

#include <string>
#include <string_view>

namespace message {

// What becomes of a colour sequence (ESC "[" digits and ";" "m") in the text: escaped as any other
// control, or, in text whose colours are its own (a workload's log line), kept or dropped.
enum class Colors { Escape, Keep, Drop };

// `text` with every control character but tab and line break (a carriage return right before a
// line break included) shown as an escape: C0 and DEL as "\x1b", C1 as "\u009b". Everything
// else, invalid UTF-8 too, is left as it is.
std::string Visible(std::string_view text, Colors colors = Colors::Escape);
void AppendVisible(std::string& out, std::string_view text, Colors colors = Colors::Escape);

// Whether Visible would change `text`: most text has no control character at all.
bool NeedsEscapes(std::string_view text);

// Cells that Visible(text) takes on one line.
int VisibleWidth(std::string_view text);

}  // namespace message
