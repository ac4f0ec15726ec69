#pragma once
// A tool's input schema, derived from its input record's table, and the decoding of checked
// arguments into the record by the same table. The check itself (ValidateArguments) reads the
// derived schema, so what the agent is shown is exactly what the server accepts.
//
// Derivation: an object whose properties are the fields in table order, each with its
// description; REQ rows are required; no other key is allowed. std::string is "string", bool
// "boolean", std::int64_t "integer", std::int32_t "integer" within its bounds, a list an array
// that may also be null, a map an object whose values follow the element's schema, a nested input
// record an object by the same rules, and a NUL row adds "null" to its type.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "vandrel/input_record.hpp"

namespace mcp {

using Schema = nlohmann::ordered_json;

// ---- Derivation.

template <class T>
Schema SchemaOf();

template <vandrel::InputRecord R>
Schema ObjectSchemaOf() {
  Schema properties = Schema::object();
  Schema required = Schema::array();
  R record;
  record.VisitFields([&](const vandrel::InputFieldInfo& field, const auto& member) {
    using Member = std::remove_cvref_t<decltype(member)>;
    Schema property;
    if constexpr (requires { member.has_value(); }) {
      property = SchemaOf<typename Member::value_type>();
    } else {
      property = SchemaOf<Member>();
    }
    if (field.presence == vandrel::InputPresence::Nullable && property["type"].is_string()) {
      property["type"] = Schema::array({"null", property["type"]});
    }
    property["description"] = std::string(field.description);
    properties[std::string(field.key)] = std::move(property);
    if (field.presence == vandrel::InputPresence::Required) required.push_back(std::string(field.key));
  });
  Schema schema = {{"type", "object"}, {"properties", std::move(properties)}};
  if (!required.empty()) schema["required"] = std::move(required);
  schema["additionalProperties"] = false;
  return schema;
}

template <class T>
Schema SchemaOf() {
  if constexpr (std::is_same_v<T, std::string>) {
    return {{"type", "string"}};
  } else if constexpr (std::is_same_v<T, bool>) {
    return {{"type", "boolean"}};
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return {{"type", "integer"}};
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return {{"type", "integer"},
            {"minimum", std::numeric_limits<std::int32_t>::min()},
            {"maximum", std::numeric_limits<std::int32_t>::max()}};
  } else if constexpr (vandrel::InputRecord<T>) {
    return ObjectSchemaOf<T>();
  } else if constexpr (std::is_same_v<T, vandrel::List<typename T::value_type>>) {
    return {{"type", Schema::array({"null", "array"})}, {"items", SchemaOf<typename T::value_type>()}};
  } else {
    static_assert(std::is_same_v<T, vandrel::Map<typename T::mapped_type>>, "no schema for this field type");
    return {{"type", "object"}, {"additionalProperties", SchemaOf<typename T::mapped_type>()}};
  }
}

// ---- Checking.

// Checks `value` against `schema` (the subset of JSON Schema that SchemaOf writes: type,
// properties, required, additionalProperties, items, minimum, maximum). The message names the
// first offending place as a JSON pointer.
vandrel::Error ValidateArguments(const Schema& schema, const nlohmann::json& value);

// ---- Decoding checked arguments.

// A JSON number as a 64-bit integer; nullopt when it is not a whole number or does not fit.
std::optional<std::int64_t> WholeNumber(const nlohmann::json& value);
vandrel::Error DecodeFailure(const std::string& pointer, const nlohmann::json& value, std::string_view type);

template <class T>
vandrel::Error DecodeArgument(const nlohmann::json& value, T& out, const std::string& pointer);

template <vandrel::InputRecord R>
vandrel::Error DecodeInputRecord(const nlohmann::json& value, R& out, const std::string& pointer) {
  R fresh;
  vandrel::Error err;
  fresh.VisitFields([&](const vandrel::InputFieldInfo& field, auto& member) {
    if (err || !value.is_object()) return;
    auto it = value.find(std::string(field.key));
    if (it == value.end()) return;
    err = DecodeArgument(*it, member, pointer + "/" + std::string(field.key));
  });
  if (!err) out = std::move(fresh);
  return err;
}

template <class T>
vandrel::Error DecodeArgument(const nlohmann::json& value, T& out, const std::string& pointer) {
  if constexpr (requires { out.has_value(); }) {
    if (value.is_null()) {
      out.reset();
      return vandrel::Error();
    }
    typename T::value_type inner{};
    if (vandrel::Error err = DecodeArgument(value, inner, pointer)) return err;
    out = std::move(inner);
    return vandrel::Error();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return DecodeFailure(pointer, value, "string");
    out = value.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return DecodeFailure(pointer, value, "boolean");
    out = value.get<bool>();
  } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::int32_t>) {
    std::optional<std::int64_t> n = WholeNumber(value);
    if (!n || *n < std::numeric_limits<T>::min() || *n > std::numeric_limits<T>::max()) {
      return DecodeFailure(pointer, value, std::is_same_v<T, std::int64_t> ? "64-bit integer" : "32-bit integer");
    }
    out = static_cast<T>(*n);
  } else if constexpr (vandrel::InputRecord<T>) {
    if (!value.is_object()) return DecodeFailure(pointer, value, "object");
    return DecodeInputRecord(value, out, pointer);
  } else if constexpr (std::is_same_v<T, vandrel::List<typename T::value_type>>) {
    if (!value.is_array()) return DecodeFailure(pointer, value, "array");
    T list;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (vandrel::Error err = DecodeArgument(value[i], list.emplace_back(), pointer + "/" + std::to_string(i))) {
        return err;
      }
    }
    out = std::move(list);
  } else {
    if (!value.is_object()) return DecodeFailure(pointer, value, "object");
    T map;
    for (const auto& [key, element] : value.items()) {
      if (vandrel::Error err = DecodeArgument(element, map[key], pointer + "/" + key)) return err;
    }
    out = std::move(map);
  }
  return vandrel::Error();
}

}  // namespace mcp
