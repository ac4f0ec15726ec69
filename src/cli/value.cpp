/*
 * Converts command-line words into the bound variables. The boolean and integer kinds write only
 * once the whole word has been accepted, so a refused word leaves the old value. The list kinds go
 * through Occurrence, which drops the default on first use and then lets elements pile up.
 */
#include "cli/value.hpp"

#include <charconv>

namespace cli {

vandrel::Error BoolValue::Set(const std::string& word) {
  // The spellings people and scripts use for on/off switches.
  static const char* const kTrue[] = {"1", "t", "T", "true", "TRUE", "True"};
  static const char* const kFalse[] = {"0", "f", "F", "false", "FALSE", "False"};
  for (const char* w : kTrue) {
    if (word == w) {
      *target_ = true;
      return {};
    }
  }
  for (const char* w : kFalse) {
    if (word == w) {
      *target_ = false;
      return {};
    }
  }
  return vandrel::NewError("not a boolean");
}

vandrel::Error StringValue::Set(const std::string& word) {
  *target_ = word;
  return {};
}

vandrel::Error Int32Value::Set(const std::string& word) {
  std::int32_t parsed = 0;
  const char* begin = word.data();
  const char* end = word.data() + word.size();
  // from_chars refuses the plus sign that people write, so it is taken off here (and only once).
  if (begin != end && *begin == '+') {
    ++begin;
    // With the plus gone, "+-5" would otherwise be read as -5.
    if (begin != end && *begin == '-') return vandrel::NewError("not an integer");
  }
  auto [ptr, ec] = std::from_chars(begin, end, parsed);
  if (ec == std::errc::result_out_of_range) return vandrel::NewError("out of range for a 32-bit integer");
  // from_chars stops at the first character that does not fit, so "12x" is caught by `ptr != end`;
  // an empty word or a lone "+" is caught by `ec`.
  if (ec != std::errc() || ptr != end) return vandrel::NewError("not an integer");
  *target_ = parsed;
  return {};
}

std::string ListValue::String() const {
  std::string text = "[";
  for (size_t i = 0; i < target_->size(); ++i) {
    if (i > 0) text += ",";
    text += (*target_)[i];
  }
  return text + "]";
}

// With default [a], the occurrences b and c give [b], then [b,c].
std::vector<std::string>& ListValue::Occurrence() {
  if (!given_) target_->clear();
  given_ = true;
  return *target_;
}

vandrel::Error StringArrayValue::Set(const std::string& word) {
  Occurrence().push_back(word);
  return {};
}

vandrel::Error StringSliceValue::Set(const std::string& word) {
  std::vector<std::string>& list = Occurrence();
  // Occurrence has already run, so an empty word still clears the default and leaves an empty
  // list.
  if (word.empty()) return {};
  size_t start = 0;
  while (true) {
    size_t comma = word.find(',', start);
    // Without a further comma the count is huge and substr stops at the word's end. Empty parts
    // are kept: "a,,b" gives three elements.
    list.push_back(word.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return {};
}

}  // namespace cli
