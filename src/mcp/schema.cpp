/*
 * Checks a JSON value against a schema and stops at the first mismatch, reported with a JSON
 * Pointer to where it was found. ValidateArguments starts at the root, and Check calls itself for
 * object members and array elements, extending the pointer on the way down. Numbers come in
 * several forms (integers, doubles, big integers, text kept as written), so type tests and
 * comparisons go through helpers that know them. WholeNumber gives a value as a signed 64-bit
 * integer where it fits.
 */
#include "mcp/schema.hpp"

#include <cmath>
#include <cstdlib>

#include "vandrel/json_writer.hpp"

namespace mcp {

namespace {

// Whether the decimal text of a number ("-2.50e3") stands for a whole number: no more digits after
// the point, trailing zeros aside, than the exponent moves it.
bool WrittenWhole(const std::string& text) {
  std::size_t e = text.find_first_of("eE");
  std::string mantissa = text.substr(0, e);
  // strtoll clamps an exponent beyond long long instead of wrapping it, so the comparisons below
  // keep their direction.
  long long exponent = e == std::string::npos ? 0 : std::strtoll(text.c_str() + e + 1, nullptr, 10);
  std::size_t point = mantissa.find('.');
  if (point == std::string::npos) return exponent >= 0;
  std::string fraction = mantissa.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // "-2.50e3" leaves the fraction "5", and 1 <= 3 makes it whole; "2.55e1" leaves "55", and 2 > 1
  // does not.
  return static_cast<long long>(fraction.size()) <= exponent;
}

bool IsWholeNumber(const nlohmann::json& value) {
  if (value.is_number_integer()) return true;  // signed and unsigned
  if (value.is_number_float()) {
    double d = value.get<double>();
    return std::isfinite(d) && std::floor(d) == d;
  }
  if (vandrel::BigIntegerDigits(value)) return true;
  std::optional<std::string> written = vandrel::NumberText(value);
  return written && WrittenWhole(*written);
}

// Numbers beyond a double's range come as the client wrote them (NumberText), and are numbers.
bool IsNumber(const nlohmann::json& value) { return value.is_number() || vandrel::NumberText(value).has_value(); }

std::string KindOf(const nlohmann::json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "boolean";
  if (value.is_string()) return "string";
  if (value.is_array()) return "array";
  if (value.is_object()) return "object";
  return IsWholeNumber(value) ? "integer" : "number";
}

// A whole number, 3.0 included, matches both "integer" and "number"; a type name not listed here
// matches nothing.
bool HasType(const nlohmann::json& value, const std::string& type) {
  if (type == "null") return value.is_null();
  if (type == "boolean") return value.is_boolean();
  if (type == "string") return value.is_string();
  if (type == "array") return value.is_array();
  if (type == "object") return value.is_object();
  if (type == "integer") return IsWholeNumber(value);
  if (type == "number") return IsNumber(value);
  return false;
}

std::string Text(const nlohmann::json& value) {
  vandrel::Result<std::string> text = vandrel::WriteJson(value);
  return text.err ? KindOf(value) : text.value;
}

std::string Text(const Schema& value) {
  vandrel::Result<std::string> text = vandrel::WriteJson(value);
  return text.value;
}

// -1, 0 or 1 as `value` is below, at or above `bound` (both numbers; every bound SchemaOf writes
// is a whole number that fits 64 bits).
int Compare(const nlohmann::json& value, const Schema& bound) {
  // Kept as written only beyond a double's range (or 64 bits, for a whole number): beyond any bound.
  if (auto written = vandrel::NumberText(value)) return (*written)[0] == '-' ? -1 : 1;
  // An unsigned value above the signed range, such as 9223372036854775808, has no WholeNumber;
  // answering here means the dereference below always finds one.
  if (value.is_number_unsigned() && !WholeNumber(value)) return 1;
  if (value.is_number_integer()) {
    // Integers are compared as integers because doubles merge neighbours above 2^53:
    // 9007199254740993 would equal 9007199254740992.
    auto a = *WholeNumber(value);
    auto b = bound.get<std::int64_t>();
    return a < b ? -1 : a > b ? 1 : 0;
  }
  double a = value.get<double>();
  double b = bound.get<double>();
  return a < b ? -1 : a > b ? 1 : 0;
}

vandrel::Error Fail(const std::string& pointer, const std::string& message) {
  return vandrel::NewError(pointer.empty() ? message : pointer + ": " + message);
}

// Escapes a key as one JSON Pointer segment: "a/b~c" becomes "a~1b~0c", so a slash in a key is not
// taken for a level.
std::string Escape(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

vandrel::Error Check(const Schema& schema, const nlohmann::json& value, const std::string& pointer) {
  if (auto type = schema.find("type"); type != schema.end()) {
    bool matched = false;
    std::string wanted;
    // A single type name is wrapped in an array so that one loop serves both forms;
    // ["null","integer"] given a string yields "got string, want null or integer".
    for (const auto& t : type->is_array() ? *type : Schema::array({*type})) {
      matched = matched || HasType(value, t.get<std::string>());
      wanted += (wanted.empty() ? "" : " or ") + t.get<std::string>();
    }
    if (!matched) return Fail(pointer, "got " + KindOf(value) + ", want " + wanted);
  }
  if (IsNumber(value)) {
    if (auto min = schema.find("minimum"); min != schema.end() && Compare(value, *min) < 0) {
      return Fail(pointer, Text(value) + " is less than the minimum " + Text(*min));
    }
    if (auto max = schema.find("maximum"); max != schema.end() && Compare(value, *max) > 0) {
      return Fail(pointer, Text(value) + " is greater than the maximum " + Text(*max));
    }
  }
  if (value.is_object()) {
    // Declared ahead of `declared`, which may refer to it until the end of this block.
    const Schema none = Schema::object();
    auto properties = schema.find("properties");
    const Schema& declared = properties != schema.end() ? *properties : none;
    if (auto required = schema.find("required"); required != schema.end()) {
      for (const auto& key : *required) {
        // A member that is present but null counts as given; its own schema then decides whether
        // null is allowed.
        if (!value.contains(key.get<std::string>())) {
          return Fail(pointer, "missing required property \"" + key.get<std::string>() + "\"");
        }
      }
    }
    // Without this keyword, or with true, undeclared members pass unchecked; false refuses them,
    // naming the key but pointing at the enclosing object; a schema is applied to each of them.
    auto additional = schema.find("additionalProperties");
    for (const auto& [key, member] : value.items()) {
      std::string at = pointer + "/" + Escape(key);
      if (auto property = declared.find(key); property != declared.end()) {
        if (vandrel::Error err = Check(*property, member, at)) return err;
      } else if (additional != schema.end()) {
        if (additional->is_boolean()) {
          if (!additional->get<bool>()) return Fail(pointer, "unexpected property \"" + key + "\"");
        } else if (vandrel::Error err = Check(*additional, member, at)) {
          return err;
        }
      }
    }
  }
  if (value.is_array()) {
    if (auto items = schema.find("items"); items != schema.end()) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (vandrel::Error err = Check(*items, value[i], pointer + "/" + std::to_string(i))) return err;
      }
    }
  }
  return vandrel::Error();
}

}  // namespace

vandrel::Error ValidateArguments(const Schema& schema, const nlohmann::json& value) {
  return Check(schema, value, "");
}

std::optional<std::int64_t> WholeNumber(const nlohmann::json& value) {
  // Unsigned goes first because is_number_integer is true for unsigned values too, and reading a
  // large one as signed would turn it negative.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    // 2^63 is the first double beyond the signed range; every double below it converts exactly.
    if (!std::isfinite(d) || std::floor(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
      return std::nullopt;
    }
    // The range check has to come before this cast, since converting a double outside the target's
    // range is undefined; 3.0 gives 3.
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

vandrel::Error DecodeFailure(const std::string& pointer, const nlohmann::json& value, std::string_view type) {
  return Fail(pointer, "cannot decode " + Text(value) + " as a " + std::string(type));
}

}  // namespace mcp
