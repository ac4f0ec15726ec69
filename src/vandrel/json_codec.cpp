#include "vandrel/json_codec.hpp"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vandrel {

namespace {

// A number of the document as a double, and its text for error messages.
bool NumberOf(const JsonDocument& node, double& value, std::string& text) {
  if (node.is_number_unsigned()) {
    value = static_cast<double>(node.get<std::uint64_t>());
    text = std::to_string(node.get<std::uint64_t>());
  } else if (node.is_number_integer()) {
    value = static_cast<double>(node.get<std::int64_t>());
    text = std::to_string(node.get<std::int64_t>());
  } else if (node.is_number_float()) {
    value = node.get<double>();
    text = FormatFloat(value);
  } else if (auto digits = BigIntegerDigits(node)) {
    value = std::strtod(digits->c_str(), nullptr);
    text = *digits;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string JsonKindName(const JsonDocument& node) {
  switch (node.type()) {
    case JsonDocument::value_t::null: return "null";
    case JsonDocument::value_t::boolean: return "bool";
    case JsonDocument::value_t::string: return "string";
    case JsonDocument::value_t::array: return "array";
    case JsonDocument::value_t::object: return "object";
    default: return "number";
  }
}

Error DecodeMismatch(const DecodeLocation& where, const std::string& value, const std::string& type) {
  std::string into = where.key.empty() ? "value"
                                       : "field " + std::string(where.record) + "." + std::string(where.key);
  return NewError("json: cannot unmarshal " + value + " into " + into + " of type " + type);
}

bool KeysEqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

Error DecodeScalar(const JsonDocument& node, std::string& out, const DecodeLocation& where) {
  if (!node.is_string()) return Mismatch<std::string>(node, where);
  out = node.get<std::string>();
  return Error();
}

Error DecodeScalar(const JsonDocument& node, bool& out, const DecodeLocation& where) {
  if (!node.is_boolean()) return Mismatch<bool>(node, where);
  out = node.get<bool>();
  return Error();
}

Error DecodeScalar(const JsonDocument& node, std::int32_t& out, const DecodeLocation& where) {
  double number = 0;
  std::string text;
  if (!NumberOf(node, number, text)) return Mismatch<std::int32_t>(node, where);
  // Only a whole-number literal within range: 1.0 and 1e2 are refused like 1.5.
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  bool fits = node.is_number_unsigned() ? node.get<std::uint64_t>() <= std::uint64_t(kMax)
              : node.is_number_integer()
                  ? node.get<std::int64_t>() >= kMin && node.get<std::int64_t>() <= kMax
                  : false;
  if (!fits) return DecodeMismatch(where, "number " + text, TypeName<std::int32_t>());
  out = static_cast<std::int32_t>(node.get<std::int64_t>());
  return Error();
}

Error DecodeScalar(const JsonDocument& node, float& out, const DecodeLocation& where) {
  double number = 0;
  std::string text;
  if (!NumberOf(node, number, text)) return Mismatch<float>(node, where);
  // Halfway between FLT_MAX and the next power of two: from there on a value rounds to infinity.
  constexpr double kLimit = 3.4028235677973366e38;
  if (!(std::fabs(number) < kLimit)) return DecodeMismatch(where, "number " + text, TypeName<float>());
  out = std::fabs(number) > FLT_MAX ? (number > 0 ? FLT_MAX : -FLT_MAX) : static_cast<float>(number);
  return Error();
}

Error DecodeScalar(const JsonDocument& node, Timestamp& out, const DecodeLocation& where) {
  if (!node.is_string()) return Mismatch<Timestamp>(node, where);
  TimestampResult parsed = Timestamp::Parse(node.get_ref<const std::string&>());
  if (parsed.err) return parsed.err;
  out = parsed.value;
  return Error();
}

}  // namespace vandrel
