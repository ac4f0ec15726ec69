#include "message/header.hpp"

#include <unistd.h>

#include <vector>

#include "message/output.hpp"
#include "message/styled_text.hpp"
#include "message/width.hpp"
#include "tty/console.hpp"

namespace message {

namespace {

constexpr std::size_t kMargin = 32;
constexpr std::string_view kBandSgr = "46";
constexpr std::string_view kTextSgr = "30;1";

// Where `text` is cut into pieces of at most `columns` cells: the byte offset each piece starts
// at, and last the text's end.
std::vector<std::size_t> CutsAt(std::string_view text, int columns) {
  std::vector<std::size_t> cuts{0};
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    int w = RuneWidth(DecodeRune(text, i));
    if (width + w > columns && width > 0) {
      cuts.push_back(start);
      width = 0;
    }
    width += w;
  }
  cuts.push_back(text.size());
  return cuts;
}

}  // namespace

int TerminalColumns() {
  vandrel::Result<tty::TerminalSize> size = tty::WindowSize(STDOUT_FILENO);
  return size.err ? 0 : size.value.Width;
}

void Header(const std::string& text, int columns) {
  const std::string margin(kMargin, ' ');
  // Only the word itself is bold black; its margins stay plain band.
  const StyledText middle = StyledText(margin, kBandSgr) +
                            StyledText(text, std::string(kBandSgr) + ";" + std::string(kTextSgr)) +
                            StyledText(margin, kBandSgr);
  const StyledText empty(std::string(static_cast<std::size_t>(DisplayWidth(middle.Text())), ' '), kBandSgr);
  std::string out;
  for (const StyledText* line : {&empty, &middle, &empty}) {
    const std::string& chars = line->Text();
    std::vector<std::size_t> cuts = columns > 0 && DisplayWidth(chars) > columns
                                        ? CutsAt(chars, columns)
                                        : std::vector<std::size_t>{0, chars.size()};
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      line->DrawTo(out, cuts[i], cuts[i + 1]);
      out += '\n';
    }
  }
  Write(MessageStream(), out);
}

}  // namespace message
