#pragma once
// How much room text takes on a terminal: UTF-8 decoding, SGR colour codes that take none, and the
// cell width of each character (East Asian wide and fullwidth characters and emoji take two
// cells, combining marks none).

#include <cstddef>
#include <string>
#include <string_view>

namespace message {

struct RuneRange {
  char32_t first;
  char32_t last;
};

// Whether `r` lies in one of `table`'s ranges, which are sorted and do not overlap.
template <std::size_t N>
bool InRanges(const RuneRange (&table)[N], char32_t r) {
  std::size_t lo = 0, hi = N;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (r < table[mid].first) {
      hi = mid;
    } else if (r > table[mid].last) {
      lo = mid + 1;
    } else {
      return true;
    }
  }
  return false;
}

// The replacement character stands for each byte that does not start a valid UTF-8 sequence.
constexpr char32_t kReplacementRune = 0xFFFD;

// Decodes the character at `pos` and moves `pos` past it; an invalid byte decodes as
// kReplacementRune and is skipped alone.
char32_t DecodeRune(std::string_view text, std::size_t& pos);

bool IsZeroWidthRune(char32_t r);
bool IsWideRune(char32_t r);

// Cells taken by one character: 0 for combining marks and controls, 2 for wide ones, else 1.
int RuneWidth(char32_t r);

// Length of the SGR sequence (ESC "[" digits and ";" "m") at `pos`, or 0 when none starts there.
std::size_t SGRLength(std::string_view text, std::size_t pos);

// `text` without its SGR sequences (ESC "[" parameters "m").
std::string StripSGR(std::string_view text);

// Cells taken by `text` on one line, SGR sequences not counted.
int DisplayWidth(std::string_view text);

// Length of the run of printable ASCII bytes (0x20 to 0x7e) that `text` starts with: text that
// is one cell a byte, needs no escape and holds no line break. Read eight bytes at a time, since
// most cells of a table are such text whole.
std::size_t PrintableAsciiPrefix(std::string_view text);

}  // namespace message
