#include "cli/value.hpp"

#include <charconv>

namespace cli {

namespace {

std::string JoinList(const std::vector<std::string>& items) {
  std::string text = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ",";
    text += items[i];
  }
  return text + "]";
}

}  // namespace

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
    if (begin != end && *begin == '-') return vandrel::NewError("not an integer");
  }
  auto [ptr, ec] = std::from_chars(begin, end, parsed);
  if (ec == std::errc::result_out_of_range) return vandrel::NewError("out of range for a 32-bit integer");
  if (ec != std::errc() || ptr != end) return vandrel::NewError("not an integer");
  *target_ = parsed;
  return {};
}

vandrel::Error StringArrayValue::Set(const std::string& word) {
  if (!given_) target_->clear();
  given_ = true;
  target_->push_back(word);
  return {};
}

std::string StringArrayValue::String() const { return JoinList(*target_); }

vandrel::Error StringSliceValue::Set(const std::string& word) {
  if (!given_) target_->clear();
  given_ = true;
  if (word.empty()) return {};
  size_t start = 0;
  while (true) {
    size_t comma = word.find(',', start);
    target_->push_back(word.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return {};
}

std::string StringSliceValue::String() const { return JoinList(*target_); }

}  // namespace cli
