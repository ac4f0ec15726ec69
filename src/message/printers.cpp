/*
 * Turns messages into finished lines and hands them to Write on the message stream. A levelled
 * message is made visible, boxed and coloured by FormatLine; a received line is adapted to whether
 * a terminal reads it. Each print function makes a single Write, so a message of several lines is
 * not mixed with another thread's output.
 */
#include "message/printers.hpp"

#include "message/visible.hpp"

namespace message {

namespace {

struct LevelStyle {
  std::string_view label;
  std::string_view label_sgr;
  std::string_view text_sgr;
};

LevelStyle StyleOf(Level level) {
  switch (level) {
    case Level::Info:
      return {"INFO", "30;46", "96"};
    case Level::Success:
      return {"SUCCESS", "30;42", "32"};
    case Level::Warning:
      return {"WARNING", "30;43", "33"};
    case Level::Error:
      return {" ERROR ", "30;101", "91"};
    case Level::Debug:
      break;
  }
  return {" DEBUG ", "30;100", "90"};
}

}  // namespace

std::string Colorize(std::string_view text, std::string_view sgr) {
  if (text.empty() || !ColorEnabled()) return std::string(text);
  std::string out = "\x1b[";
  out += sgr;
  out += 'm';
  out += text;
  out += "\x1b[0m";
  return out;
}

std::string FormatLine(Level level, std::string_view raw) {
  // The text of a message line carries names and messages of the platform.
  const std::string visible = Visible(raw);
  std::string_view text = visible;
  LevelStyle style = StyleOf(level);
  std::string box = " ";
  box += style.label;
  box += ' ';
  std::string out = Colorize(box, style.label_sgr) + " ";
  // Further lines start under the first line's text: the box plus the blank after it.
  std::string indent(box.size() + 1, ' ');
  // With Info the box is 6 characters and the indent 7. The body runs at least once, so an empty
  // text still prints its box and a newline.
  bool first = true;
  for (;;) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    out += first ? Colorize(line, style.text_sgr) : Colorize(indent + std::string(line), style.text_sgr);
    out += '\n';
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
    first = false;
  }
  return out;
}

void PrintLine(Level level, std::string_view text) { Write(MessageStream(), FormatLine(level, text)); }

// An unknown type counts as Info, so its message is still shown.
Level LevelOfType(std::string_view type) {
  if (type == "error") return Level::Error;
  if (type == "warning") return Level::Warning;
  if (type == "ok") return Level::Success;
  return Level::Info;
}

void PrintStyled(const StyledText& line) { Write(MessageStream(), line.Draw() + "\n"); }

void PrintReceived(std::string_view line) {
  std::string out;
  if (MessagesOnTerminal()) {
    out.reserve(line.size() + 1);
    // Only a terminal acts on control codes, so a file or pipe gets the line unchanged.
    AppendVisible(out, line, ColorEnabled() ? Colors::Keep : Colors::Drop);
  } else {
    out = line;
  }
  out += '\n';
  Write(MessageStream(), out);
}

void Space() { Write(MessageStream(), "\n"); }

}  // namespace message
