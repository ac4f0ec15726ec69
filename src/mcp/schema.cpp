#include "mcp/schema.hpp"

#include <cmath>

#include "vandrel/json_writer.hpp"

namespace mcp {

namespace {

bool IsWholeNumber(const nlohmann::json& value) {
  if (value.is_number_integer()) return true;  // signed and unsigned
  if (value.is_number_float()) {
    double d = value.get<double>();
    return std::isfinite(d) && std::floor(d) == d;
  }
  return vandrel::BigIntegerDigits(value).has_value();
}

bool IsNumber(const nlohmann::json& value) { return value.is_number() || IsWholeNumber(value); }

std::string KindOf(const nlohmann::json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "boolean";
  if (value.is_string()) return "string";
  if (value.is_array()) return "array";
  if (value.is_object()) return "object";
  return IsWholeNumber(value) ? "integer" : "number";
}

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
  if (auto digits = vandrel::BigIntegerDigits(value)) return (*digits)[0] == '-' ? -1 : 1;
  if (value.is_number_unsigned() && !WholeNumber(value)) return 1;
  if (value.is_number_integer()) {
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
    const Schema none = Schema::object();
    auto properties = schema.find("properties");
    const Schema& declared = properties != schema.end() ? *properties : none;
    if (auto required = schema.find("required"); required != schema.end()) {
      for (const auto& key : *required) {
        if (!value.contains(key.get<std::string>())) {
          return Fail(pointer, "missing required property \"" + key.get<std::string>() + "\"");
        }
      }
    }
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
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

vandrel::Error DecodeFailure(const std::string& pointer, const nlohmann::json& value, std::string_view type) {
  return Fail(pointer, "cannot decode " + Text(value) + " as a " + std::string(type));
}

}  // namespace mcp
