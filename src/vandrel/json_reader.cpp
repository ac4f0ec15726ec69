#include "vandrel/json_reader.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "vandrel/json_writer.hpp"

namespace vandrel {

namespace {

// What stands, in a text given to the parser, for a number it cannot read (beyond a double's
// range): "0e0", padded to the number's length. A "0e0" of the text itself is taken as such a
// number too, so that each one stands for the next of `replaced` in document order.
constexpr std::string_view kUnreadableNumber = "0e0";

struct NumberStandIns {
  std::string text;                   // the text with each unreadable number replaced
  std::vector<std::string> replaced;  // what each stand-in replaced, in order
};

// The extent of the number token that starts at `at` (a "-" or a digit outside strings).
std::size_t NumberEnd(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                               text[end] == '+' || text[end] == '.' || text[end] == 'e' || text[end] == 'E')) {
    ++end;
  }
  return end;
}

NumberStandIns StandInsFor(std::string_view text) {
  NumberStandIns out{std::string(text), {}};
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) i += text[i] == '\\';
      ++i;
      continue;
    }
    if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    std::size_t end = NumberEnd(text, i);
    std::string number(text.substr(i, end - i));
    if (number == kUnreadableNumber || !std::isfinite(std::strtod(number.c_str(), nullptr))) {
      out.text.replace(i, number.size(), std::string(kUnreadableNumber) + std::string(number.size() - 3, ' '));
      out.replaced.push_back(std::move(number));
    }
    i = end;
  }
  return out;
}

// The characters of a text as the parser takes them, one at a time, each step noting how far it
// has read. When a key or the start of a container comes, the parser has read exactly up to the
// end of the token that made it (the key's closing quote, the bracket), so the builder knows where
// that token lies.
class TrackedChars {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedChars(const char* at, const char** read) : at_(at), read_(read) {}
  reference operator*() const { return *at_; }
  TrackedChars& operator++() {
    *read_ = ++at_;
    return *this;
  }
  TrackedChars operator++(int) {
    TrackedChars before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedChars& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** read_;
};

// What the builder keeps for a reading that refuses repeated keys and names where it stopped.
struct Tracking {
  explicit Tracking(const char* text) : begin(text), read(text) {}

  const char* begin;
  const char* read;                                   // past the last character the parser took
  std::vector<std::unordered_set<std::string>> keys;  // of each open container, innermost last
  std::size_t stop = 0;                               // the byte the reading stopped at
};

// The start of the text whose closing quote is at `close`: the quote before it that no backslash
// escapes.
std::size_t OpeningQuote(std::string_view text, std::size_t close) {
  for (std::size_t at = close; at-- > 0;) {
    if (text[at] != '"') continue;
    std::size_t backslashes = 0;
    while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  return 0;
}

// Builds a JsonDocument from the parser's events without recursion.
class DocumentBuilder {
 public:
  using Json = JsonDocument;

  DocumentBuilder(Json& root, NumberReading numbers, const std::vector<std::string>* standIns = nullptr,
                  Tracking* tracking = nullptr)
      : root_(root), asWritten_(numbers == NumberReading::AsWritten), standIns_(standIns), tracking_(tracking) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  // Only a number written with a minus comes here, so 0 was written "-0".
  bool number_integer(Json::number_integer_t value) {
    if (asWritten_ && value == 0) return Add(NumberAsWritten("-0"));
    return Add(value);
  }
  bool number_unsigned(Json::number_unsigned_t value) { return Add(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    // The parser falls back to a float for whole numbers that do not fit 64 bits.
    if (text.find_first_of(".eE") == std::string::npos) return Add(BigInteger(text));
    if (standIns_ && text == kUnreadableNumber && next_ < standIns_->size()) {
      return Add(NumberAsWritten((*standIns_)[next_++]));
    }
    if (asWritten_ && FormatFloat(value) != text) return Add(NumberAsWritten(text));
    return Add(value);
  }
  bool string(Json::string_t& value) { return Add(std::move(value)); }
  bool binary(Json::binary_t& value) { return Add(Json(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool key(Json::string_t& key) {
    if (tracking_ && !tracking_->keys.back().insert(key).second) {
      error_ = "duplicate key " +
               Echoed(nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      const std::size_t close = static_cast<std::size_t>(tracking_->read - tracking_->begin) - 1;
      tracking_->stop = OpeningQuote(std::string_view(tracking_->begin, close + 1), close);
      return false;
    }
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const Json::exception& ex) {
    overflowed_ = ex.id == 406;  // a number beyond a double's range
    error_ = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto pos = error_.find("] "); error_.rfind("[json.exception.", 0) == 0 && pos != std::string::npos) {
      error_.erase(0, pos + 2);
    }
    // `position` counts the character the parser stopped at.
    if (tracking_) tracking_->stop = position > 0 ? position - 1 : 0;
    return false;
  }

  const std::string& error() const { return error_; }
  // The error without the place the library names and without the token it last read, which may
  // be a piece of a secret.
  std::string cause() const {
    std::string out = error_;
    if (out.rfind("parse error", 0) == 0) {
      if (auto colon = out.find(": "); colon != std::string::npos) out.erase(0, colon + 2);
    }
    if (auto read = out.find("; last read: '"); read != std::string::npos) {
      auto expected = out.rfind("'; expected ");
      out.erase(read, expected != std::string::npos && expected > read ? expected + 1 - read : std::string::npos);
    }
    return out;
  }
  bool overflowed() const { return overflowed_; }

 private:
  // Puts `value` in place and returns where it now lives.
  Json* Place(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.get_ref<Json::array_t&>().push_back(std::move(value));
      return &parent.get_ref<Json::array_t&>().back();
    }
    // Appended rather than assigned, so that a repeated key stays in its place in the order.
    auto& members = parent.get_ref<Json::object_t&>();
    members.emplace_back(std::move(key_), std::move(value));
    return &members.back().second;
  }
  bool Add(Json value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json container) {
    if (stack_.size() >= kMaxJsonDepth) {
      error_ = "exceeded max depth";
      if (tracking_) tracking_->stop = static_cast<std::size_t>(tracking_->read - tracking_->begin) - 1;
      return false;
    }
    stack_.push_back(Place(std::move(container)));
    if (tracking_) tracking_->keys.emplace_back();
    return true;
  }
  bool Close() {
    stack_.pop_back();
    if (tracking_) tracking_->keys.pop_back();
    return true;
  }

  Json& root_;
  const bool asWritten_;
  const std::vector<std::string>* standIns_;
  Tracking* tracking_;
  std::size_t next_ = 0;
  std::vector<Json*> stack_;
  std::string key_;
  std::string error_;
  bool overflowed_ = false;
};

template <class To, class From>
To Convert(const From& value) {
  switch (value.type()) {
    case From::value_t::object: {
      To out = To::object();
      for (const auto& [key, member] : value.items()) out[key] = Convert<To>(member);
      return out;
    }
    case From::value_t::array: {
      To out = To::array();
      for (const auto& element : value) out.push_back(Convert<To>(element));
      return out;
    }
    case From::value_t::null: return To();
    case From::value_t::boolean: return To(value.template get<bool>());
    case From::value_t::number_integer: return To(value.template get<std::int64_t>());
    case From::value_t::number_unsigned: return To(value.template get<std::uint64_t>());
    case From::value_t::number_float: return To(value.template get<double>());
    case From::value_t::string: return To(value.template get_ref<const std::string&>());
    case From::value_t::binary: return To(value.get_binary());
    case From::value_t::discarded: break;
  }
  return To(To::value_t::discarded);
}

// The code unit of the "\uXXXX" escape at `at`, if one stands there.
std::optional<unsigned> EscapedUnitAt(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  const char* end = text.data() + at + 6;
  if (std::from_chars(text.data() + at + 2, end, unit, 16).ptr != end) return std::nullopt;
  return unit;
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

std::optional<std::string> ReplaceLoneSurrogates(std::string_view text) {
  std::optional<std::string> out;
  // A backslash stands only in a text, where it and the character after it make one escape.
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    const std::optional<unsigned> unit = EscapedUnitAt(text, at);
    if (!unit) {
      at += 2;
      continue;
    }
    if (IsHighSurrogate(*unit)) {
      if (std::optional<unsigned> low = EscapedUnitAt(text, at + 6); low && IsLowSurrogate(*low)) {
        at += 12;
        continue;
      }
    } else if (!IsLowSurrogate(*unit)) {
      at += 6;
      continue;
    }
    if (!out) out.emplace(text);
    out->replace(at, 6, "\\ufffd");
    at += 6;
  }
  return out;
}

Result<JsonDocument> ParseJsonDocument(std::string_view text, NumberReading numbers) {
  Result<JsonDocument> result;
  DocumentBuilder builder(result.value, numbers);
  if (JsonDocument::sax_parse(text.begin(), text.end(), &builder)) return result;
  if (std::optional<std::string> replaced = ReplaceLoneSurrogates(text)) return ParseJsonDocument(*replaced, numbers);
  if (numbers == NumberReading::AsWritten && builder.overflowed()) {
    // Read again with stand-ins the parser can read, each given back as the number it replaced.
    NumberStandIns standIns = StandInsFor(text);
    Result<JsonDocument> again;
    DocumentBuilder retry(again.value, numbers, &standIns.replaced);
    if (JsonDocument::sax_parse(standIns.text.begin(), standIns.text.end(), &retry)) return again;
    return {JsonDocument(), NewError("json: " + retry.error())};
  }
  return {JsonDocument(), NewError("json: " + builder.error())};
}

Result<nlohmann::json> ParseJson(std::string_view text) {
  Result<JsonDocument> parsed = ParseJsonDocument(text);
  if (parsed.err) return {nlohmann::json(), parsed.err};
  return {ToJsonValue(parsed.value), Error()};
}

JsonTextError::JsonTextError(std::string cause, std::string_view text, std::size_t offset)
    : cause_(std::move(cause)) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t lineStart = before.rfind('\n');
  line_ = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  column_ = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
}

std::string JsonTextError::Message() const {
  return cause_ + " at line " + std::to_string(line_) + ", column " + std::to_string(column_);
}

Result<nlohmann::json> ParseUniqueJson(std::string_view text) {
  // The replacement is as long as what it replaces, so places in it are places in `text`.
  const std::optional<std::string> replaced = ReplaceLoneSurrogates(text);
  const std::string_view read = replaced ? std::string_view(*replaced) : text;
  JsonDocument document;
  Tracking tracking(read.data());
  DocumentBuilder builder(document, NumberReading::Plain, nullptr, &tracking);
  const char* end = read.data() + read.size();
  if (JsonDocument::sax_parse(TrackedChars(read.data(), &tracking.read), TrackedChars(end, &tracking.read), &builder)) {
    return {ToJsonValue(document), Error()};
  }
  return {nlohmann::json(), MakeError<JsonTextError>(builder.cause(), read, tracking.stop)};
}

nlohmann::json ToJsonValue(const JsonDocument& document) { return Convert<nlohmann::json>(document); }

JsonDocument ToJsonDocument(const nlohmann::json& value) { return Convert<JsonDocument>(value); }

}  // namespace vandrel
