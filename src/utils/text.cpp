/*
 * Splits UTF-8 text into words at Unicode white space and joins them again into lines measured in
 * bytes, and tests whether text is printable. Both loops over characters leave it to
 * message::DecodeRune to move the index on.
 */
#include "utils/text.hpp"

#include <algorithm>
#include <vector>

#include "message/width.hpp"

namespace utils {

namespace {

std::vector<std::string> Words(const std::string& input) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < input.size();) {
    std::size_t start = i;
    char32_t r = message::DecodeRune(input, i);
    if (IsWhiteSpaceRune(r)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.append(input, start, i - start);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

bool IsWhiteSpaceRune(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

std::string WrapString(const std::string& input, int limit) {
  // A negative limit counts as zero, since the cast alone would turn it into a huge size and
  // return everything unwrapped.
  if (input.size() <= static_cast<std::size_t>(std::max(limit, 0))) return input;
  std::vector<std::string> words = Words(input);
  if (words.empty()) return input;
  std::string out = words[0];
  // Signed, as a first word longer than the limit makes it negative, which sends the next word to
  // a new line.
  long room = limit - static_cast<long>(words[0].size());
  for (std::size_t i = 1; i < words.size(); ++i) {
    long size = static_cast<long>(words[i].size());
    // The extra byte is the blank: with limit 10, "hello big world" has 5 left after "hello" and 1
    // after "big", so "world", needing 6, starts a line.
    if (room < size + 1) {
      out += '\n';
      room = limit - size;
    } else {
      out += ' ';
      room -= size + 1;
    }
    out += words[i];
  }
  return out;
}

bool IsPrintable(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!IsPrintableRune(message::DecodeRune(text, i))) return false;
  }
  return true;
}

}  // namespace utils
