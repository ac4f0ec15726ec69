#pragma once
// Text on its way to the terminal: its characters, and apart from them the colours of some of its
// parts. Colour is never written into the characters. Drawing escapes the characters first (see
// Visible) and then wraps each coloured part in its colour code, so that text from the platform
// cannot pass for the program's own colours, and the room text takes is that of what shows.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace message {

class StyledText {
 public:
  StyledText() = default;
  // Text in the terminal's own colour.
  StyledText(std::string text) : text_(std::move(text)) {}
  StyledText(const char* text) : text_(text) {}
  // `text` whole in the style `sgr`: select-graphic-rendition parameters ("32" green, "1" bold).
  StyledText(std::string text, std::string_view sgr);

  StyledText& operator+=(const StyledText& more);
  friend StyledText operator+(StyledText text, const StyledText& more) {
    text += more;
    return text;
  }
  friend bool operator==(const StyledText&, const StyledText&) = default;

  // The characters as given, without their colours and not yet escaped.
  const std::string& Text() const { return text_; }
  // Whether some part of the text has a colour of its own.
  bool Styled() const { return !spans_.empty(); }

  // Appends bytes [begin, end) of the text as the terminal is to show them: control characters as
  // escapes, each coloured part in its colour and every other part in `base` (empty: the
  // terminal's own). With colour off, the escaped characters alone.
  void DrawTo(std::string& out, std::size_t begin, std::size_t end, std::string_view base = {}) const;
  std::string Draw(std::string_view base = {}) const;

 private:
  struct Span {
    std::size_t begin;
    std::size_t end;
    std::string sgr;
    friend bool operator==(const Span&, const Span&) = default;
  };

  std::string text_;
  // In text order, not overlapping; none for most text.
  std::vector<Span> spans_;
};

}  // namespace message
