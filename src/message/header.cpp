#include "message/header.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

#include "message/output.hpp"
#include "message/printers.hpp"
#include "message/width.hpp"

namespace message {

namespace {

constexpr std::size_t kMargin = 32;
constexpr std::string_view kBandSgr = "46";
constexpr std::string_view kTextSgr = "30;1";

// Splits plain text into pieces of at most `columns` cells.
std::vector<std::string> SplitAt(const std::string& text, int columns) {
  std::vector<std::string> pieces(1);
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    int w = RuneWidth(DecodeRune(text, i));
    if (width + w > columns && width > 0) {
      pieces.emplace_back();
      width = 0;
    }
    pieces.back() += text.substr(start, i - start);
    width += w;
  }
  return pieces;
}

}  // namespace

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void Header(const std::string& text, int columns) {
  const std::string margin(kMargin, ' ');
  const std::string middle = margin + text + margin;
  const std::string empty(static_cast<std::size_t>(DisplayWidth(middle)), ' ');
  std::string out;
  for (const std::string* line : {&empty, &middle, &empty}) {
    std::vector<std::string> pieces =
        columns > 0 && DisplayWidth(*line) > columns ? SplitAt(*line, columns) : std::vector<std::string>{*line};
    for (const std::string& piece : pieces) {
      std::string colored;
      if (line == &middle && ColorEnabled()) {
        // Only the word itself is bold black; its margins stay plain band.
        std::size_t at = piece.find(text);
        colored = at == std::string::npos
                      ? Colorize(piece, kBandSgr)
                      : Colorize(piece.substr(0, at), kBandSgr) + Colorize(text, std::string(kBandSgr) + ";" + std::string(kTextSgr)) +
                            Colorize(piece.substr(at + text.size()), kBandSgr);
      } else {
        colored = Colorize(piece, kBandSgr);
      }
      out += colored + "\n";
    }
  }
  Write(MessageStream(), out);
}

}  // namespace message
