/*
 * Supplies the parts of decoding that need no template: telling the kind of a document-tree node,
 * turning its number into a JsonNumber, checking that number against the target type's range and
 * wording the mismatch. The header's templates call KindOf first and pass a value on only when its
 * kind suits the field, so the accessors here do not check it again. The one piece of state is a
 * per-thread chain of TimesLeftOut collectors, which receives the reasons for timestamps left out.
 */
#include "vandrel/json_codec.hpp"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vandrel {

namespace {

double ValueOf(const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::Unsigned: return static_cast<double>(number.u);
    case JsonNumber::Kind::Signed: return static_cast<double>(number.i);
    case JsonNumber::Kind::Float: return number.d;
    case JsonNumber::Kind::Big: break;
  }
  // A whole number too large for a double comes back as infinity, which the range check for float
  // then refuses.
  return std::strtod(number.digits.c_str(), nullptr);
}

// The number's text for error messages.
std::string TextOf(const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::Unsigned: return std::to_string(number.u);
    case JsonNumber::Kind::Signed: return std::to_string(number.i);
    case JsonNumber::Kind::Float: return FormatFloat(number.d);
    case JsonNumber::Kind::Big: break;
  }
  return number.digits;
}

}  // namespace

JsonKind KindOf(const JsonDocument& node) {
  switch (node.type()) {
    case JsonDocument::value_t::null: return JsonKind::Null;
    case JsonDocument::value_t::boolean: return JsonKind::Bool;
    case JsonDocument::value_t::string: return JsonKind::String;
    case JsonDocument::value_t::array: return JsonKind::Array;
    case JsonDocument::value_t::object: return JsonKind::Object;
    // Numbers, and the binary form of a whole number beyond 64 bits, the only binary value the
    // reader makes.
    default: return JsonKind::Number;
  }
}

JsonNumber NumberOf(const JsonDocument& node) {
  JsonNumber number;
  // Unsigned is tested first because the library's is_number_integer is true for unsigned values
  // too, and reading one above the signed maximum as int64 would change it.
  if (node.is_number_unsigned()) {
    number.kind = JsonNumber::Kind::Unsigned;
    number.u = node.get<std::uint64_t>();
  } else if (node.is_number_integer()) {
    // Only `i` is set, so the kind stays the one a fresh JsonNumber starts with.
    number.i = node.get<std::int64_t>();
  } else if (node.is_number_float()) {
    number.kind = JsonNumber::Kind::Float;
    number.d = node.get<double>();
  } else if (std::optional<std::string> text = BigIntegerDigits(node)) {
    number.kind = JsonNumber::Kind::Big;
    number.digits = std::move(*text);
  } else if (text = NumberText(node); text == "-0") {
    number.i = 0;  // as the fast reading reads them
  } else {
    number.kind = JsonNumber::Kind::Float;
    number.d = std::strtod(text.value_or("").c_str(), nullptr);
  }
  return number;
}

bool HasMember(const JsonDocument& node, std::string_view key) {
  // The node must be an object, or get_ref throws; DecodeRecord asks only after a member of that
  // object has failed to decode. Keys match by exact spelling.
  for (const auto& member : node.get_ref<const JsonDocument::object_t&>()) {
    if (member.first == key) return true;
  }
  return false;
}

std::string JsonKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null: return "null";
    case JsonKind::Bool: return "bool";
    case JsonKind::String: return "string";
    case JsonKind::Array: return "array";
    case JsonKind::Object: return "object";
    case JsonKind::Number: break;
  }
  return "number";
}

Error DecodeMismatch(const FieldPlace& where, const std::string& value, const std::string& type) {
  // An empty key stands for the whole document: "into value of type int32" rather than "into field
  // Build.size of type int32".
  std::string into = where.key.empty() ? "value"
                                       : "field " + std::string(where.record) + "." + std::string(where.key);
  return NewError("json: cannot unmarshal " + value + " into " + into + " of type " + type);
}

bool KeysEqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds A to Z only and independently of the locale; every other byte must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

Error DecodeNumber(const JsonNumber& number, std::int32_t& out, const FieldPlace& where) {
  // Only a whole-number literal within range: 1.0 and 1e2 are refused like 1.5.
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // The comparison is made in 64 bits, before any narrowing: 2147483647 fits, 2147483648 does not.
  // Float and Big are refused whatever their value.
  bool fits = number.kind == JsonNumber::Kind::Unsigned ? number.u <= std::uint64_t(kMax)
              : number.kind == JsonNumber::Kind::Signed ? number.i >= kMin && number.i <= kMax
                                                        : false;
  if (!fits) return DecodeMismatch(where, "number " + TextOf(number), TypeName<std::int32_t>());
  out = number.kind == JsonNumber::Kind::Unsigned ? static_cast<std::int32_t>(number.u)
                                                  : static_cast<std::int32_t>(number.i);
  return Error();
}

Error DecodeNumber(const JsonNumber& number, float& out, const FieldPlace& where) {
  double value = ValueOf(number);
  // Halfway between FLT_MAX and the next power of two: from there on a value rounds to infinity.
  constexpr double kLimit = 3.4028235677973366e38;
  // Written as a negated "less than" so that a NaN, for which each comparison is false, is refused
  // along with infinity.
  if (!(std::fabs(value) < kLimit)) return DecodeMismatch(where, "number " + TextOf(number), TypeName<float>());
  // A value between FLT_MAX and the limit, such as 3.4028235e38, becomes FLT_MAX here instead of
  // being cast from outside float's range; 1e39 was refused above.
  out = std::fabs(value) > FLT_MAX ? (value > 0 ? FLT_MAX : -FLT_MAX) : static_cast<float>(value);
  return Error();
}

namespace {
// Head of this thread's chain of live collectors, linked through outer_.
thread_local TimesLeftOut* innermostLeftOut = nullptr;
}  // namespace

// Construction pushes and destruction pops, so collectors must end in reverse order of their
// creation and on the thread that made them, as local variables do.
TimesLeftOut::TimesLeftOut() : outer_(innermostLeftOut) { innermostLeftOut = this; }
TimesLeftOut::~TimesLeftOut() { innermostLeftOut = outer_; }

void TimesLeftOut::Note(const FieldPlace& where, const Error& err) {
  // Only the innermost collector gets the note. FromJsonFast relies on this: its own collector
  // swallows the repeats when a text is read a second time.
  if (!innermostLeftOut) return;
  innermostLeftOut->notes_.push_back("field " + std::string(where.record) + "." + std::string(where.key) +
                                     " left out: " + err.Message());
}

Error DecodeTimestamp(std::string_view text, Timestamp& out) {
  Result<Timestamp> parsed = Timestamp::Parse(text);
  // Returns before `out` is touched, so a failed parse leaves the earlier time in place.
  if (parsed.err) return parsed.err;
  out = parsed.value;
  return Error();
}

}  // namespace vandrel
