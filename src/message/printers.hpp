#pragma once
// The level-labelled message lines, plain lines and empty lines. Each takes any number of values,
// joined as a line printer joins them; each line goes to MessageStream() in one write.

#include <sstream>
#include <string>
#include <string_view>

#include "message/output.hpp"
#include "message/styled_text.hpp"
#include "base/error.hpp"

namespace message {

enum class Level { Info, Success, Warning, Error, Debug };

namespace detail {
inline void Append(std::ostream& out, const vandrel::Error& err) { out << err.Message(); }
template <class T>
void Append(std::ostream& out, const T& value) {
  out << value;
}
}  // namespace detail

// The values' text forms separated by one blank (an error by its message, a boolean as
// "true"/"false").
template <class... Args>
std::string Join(const Args&... values) {
  std::ostringstream out;
  out << std::boolalpha;
  bool first = true;
  ((out << (first ? "" : " "), detail::Append(out, values), first = false), ...);
  return out.str();
}

// `text` wrapped in the SGR code `sgr` and a reset while colour is on; else `text` unchanged. For
// the printers' own marks (labels, separators): text of anyone else's is a StyledText.
std::string Colorize(std::string_view text, std::string_view sgr);

// The whole message line of `level`, line break included: the label box, one blank and the text;
// every further line of the text indented to align with the first. Control characters of the
// text are shown as escapes (see Visible).
std::string FormatLine(Level level, std::string_view text);

void PrintLine(Level level, std::string_view text);

// The level of a message the platform types ("error", "warning", "ok"; any other type informs).
Level LevelOfType(std::string_view type);

template <class... Args>
void Info(const Args&... values) {
  PrintLine(Level::Info, Join(values...));
}
template <class... Args>
void Success(const Args&... values) {
  PrintLine(Level::Success, Join(values...));
}
template <class... Args>
void Warning(const Args&... values) {
  PrintLine(Level::Warning, Join(values...));
}
// Only prints: ending the process is the caller's decision.
template <class... Args>
void Error(const Args&... values) {
  PrintLine(Level::Error, Join(values...));
}
// Prints nothing at all unless debug lines are switched on.
template <class... Args>
void Debug(const Args&... values) {
  if (DebugEnabled()) PrintLine(Level::Debug, Join(values...));
}

// The values as one line without a label.
template <class... Args>
void Print(const Args&... values) {
  Write(MessageStream(), Join(values...) + "\n");
}

// One plain line of styled text, drawn as a table draws a cell: escaped, then coloured.
void PrintStyled(const StyledText& line);

// One plain line of text whose colours are its own, such as a workload's log line. On a terminal
// its colour sequences pass (and are left out while colour is off) and every other control
// character shows as an escape, as Visible shows it; anywhere else it is written as received.
void PrintReceived(std::string_view line);

// One empty line.
void Space();

}  // namespace message
