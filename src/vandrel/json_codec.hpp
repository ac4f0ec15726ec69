#pragma once
// The one set of rules by which every record, list and map of the data model is encoded and
// decoded (see record.hpp for how a record is declared).
//
// Encoding: required fields always (an absent list or map as null), optional fields only when
// present, then the extra keys, which replace a declared key of the same name; keys ascending.
// Decoding a record runs three passes over one parsed document:
//   1. every required key must be present (null counts as present); else
//      "no value given for required property <key>", for the first missing key in table order;
//   2. each member, in document order, fills the field of the same key, or failing that of the
//      same key ignoring ASCII letter case; null leaves a field absent (optional fields, lists,
//      maps) or unchanged (required text, boolean, number, timestamp), while a record held whole
//      and every record element of a list decode even null through the record's own rules;
//   3. the members whose key is not a declared key, spelled exactly, become the extra keys.
// Decoding works on a fresh value: on failure the target keeps its earlier content.

#include "vandrel/record.hpp"
#include "vandrel/utils.hpp"

namespace vandrel {

// Where a value is decoded into, for error texts; empty for a whole document.
struct DecodeLocation {
  std::string_view record;
  std::string_view key;
};

template <class T>
std::string TypeName() {
  if constexpr (std::is_same_v<T, std::string>) return "string";
  else if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "int32";
  else if constexpr (std::is_same_v<T, float>) return "float32";
  else if constexpr (std::is_same_v<T, Timestamp>) return "timestamp";
  else if constexpr (std::is_same_v<T, AnyValue>) return "any value";
  else if constexpr (Record<T>) return std::string(T::kRecordName);
  else if constexpr (IsListOrMap<T>::value && std::is_same_v<T, List<typename T::value_type>>)
    return "[]" + TypeName<typename T::value_type>();
  else return "map[string]" + TypeName<typename T::mapped_type>();
}

std::string JsonKindName(const JsonDocument& node);
Error DecodeMismatch(const DecodeLocation& where, const std::string& value, const std::string& type);
bool KeysEqualFold(std::string_view a, std::string_view b);

// The scalar field types; null is handled by the caller.
Error DecodeScalar(const JsonDocument& node, std::string& out, const DecodeLocation& where);
Error DecodeScalar(const JsonDocument& node, bool& out, const DecodeLocation& where);
Error DecodeScalar(const JsonDocument& node, std::int32_t& out, const DecodeLocation& where);
Error DecodeScalar(const JsonDocument& node, float& out, const DecodeLocation& where);
Error DecodeScalar(const JsonDocument& node, Timestamp& out, const DecodeLocation& where);

template <class T>
Error Mismatch(const JsonDocument& node, const DecodeLocation& where) {
  return DecodeMismatch(where, JsonKindName(node), TypeName<T>());
}

// ---- Encoding: into a sorted value for JSON, or a value in field order for printers.

template <class Json, class T>
Error EncodeInto(const T& value, Json& out);

template <class Json, Record R>
Error EncodeRecordInto(const R& record, Json& out) {
  constexpr bool kTree = std::is_same_v<Json, nlohmann::ordered_json>;
  out = Json::object();
  Error err;
  record.VisitFields([&](const FieldInfo& field, const auto& member) {
    if (err || (!field.required && IsNil(member))) return;
    err = EncodeInto(member, out[std::string(field.key)]);
  });
  if (err) return err;
  if constexpr (kTree) {
    Json& extra = out["additionalproperties"] = Json::object();
    for (const auto& [key, value] : record.AdditionalProperties) extra[key] = ToJsonDocument(value);
  } else {
    for (const auto& [key, value] : record.AdditionalProperties) out[key] = value;
  }
  return Error();
}

template <class Json, class T>
Error EncodeInto(const T& value, Json& out) {
  if constexpr (Record<T>) {
    return EncodeRecordInto(value, out);
  } else if constexpr (std::is_same_v<T, float>) {
    out = FloatAsDouble(value);
  } else if constexpr (std::is_same_v<T, Timestamp>) {
    TimestampText text = value.Format();
    if (text.err) return text.err;
    out = std::move(text.text);
  } else if constexpr (std::is_same_v<T, AnyValue>) {
    if constexpr (std::is_same_v<Json, AnyValue>) out = value;
    else out = ToJsonDocument(value);
  } else if constexpr (IsListOrMap<T>::value) {
    out = std::is_same_v<T, List<typename T::value_type>> ? Json::array() : Json::object();
    for (const auto& element : value) {
      if constexpr (std::is_same_v<T, List<typename T::value_type>>) {
        if (Error err = EncodeInto(element, out.emplace_back())) return err;
      } else {
        if (Error err = EncodeInto(element.second, out[element.first])) return err;
      }
    }
  } else if constexpr (requires { value.has_value(); }) {
    if (!value) {
      out = nullptr;
      return Error();
    }
    return EncodeInto(*value, out);
  } else {
    out = value;
  }
  return Error();
}

// Result is JsonValueResult (ToMap) or FieldTree (ToFieldTree).
template <class Result, Record R>
Result EncodeRecord(const R& record) {
  Result result;
  result.err = EncodeRecordInto(record, result.value);
  if (result.err) result.value = {};
  return result;
}

// ---- Decoding.

template <class T>
Error DecodeValue(const JsonDocument& node, T& out, const DecodeLocation& where);

template <Record R>
Error DecodeRecord(const JsonDocument& node, R& out) {
  if (!node.is_object() && !node.is_null()) return Mismatch<R>(node, DecodeLocation{});
  R fresh;
  Error err;
  fresh.VisitFields([&](const FieldInfo& field, const auto&) {
    if (!err && field.required && !(node.is_object() && node.contains(std::string(field.key)))) {
      err = NewError("no value given for required property " + std::string(field.key));
    }
  });
  if (err || node.is_null()) {
    if (!err) out = std::move(fresh);
    return err;
  }
  for (const auto& member : node.items()) {
    const std::string& key = member.key();
    const JsonDocument& value = member.value();
    bool matched = false;
    auto fill = [&](auto same) {
      fresh.VisitFields([&](const FieldInfo& field, auto& member) {
        if (matched || !same(field.key)) return;
        matched = true;
        err = DecodeValue(value, member, DecodeLocation{R::kRecordName, field.key});
      });
    };
    fill([&](std::string_view k) { return k == key; });
    if (!matched) fill([&](std::string_view k) { return KeysEqualFold(k, key); });
    if (err) return err;
  }
  for (const auto& member : node.items()) {
    const std::string& key = member.key();
    bool declared = false;
    fresh.VisitFields([&](const FieldInfo& field, const auto&) { declared = declared || field.key == key; });
    if (!declared) fresh.AdditionalProperties[key] = ToJsonValue(member.value());
  }
  out = std::move(fresh);
  return Error();
}

template <class T>
Error DecodeValue(const JsonDocument& node, T& out, const DecodeLocation& where) {
  if constexpr (Record<T>) {
    return out.DecodeFrom(node);
  } else if constexpr (std::is_same_v<T, AnyValue>) {
    out = ToJsonValue(node);
    return Error();
  } else if constexpr (requires { out.has_value(); }) {
    if (node.is_null()) {
      out.reset();
      return Error();
    }
    typename T::value_type value{};
    if (Error err = DecodeValue(node, value, where)) return err;
    out = std::move(value);
    return Error();
  } else {
    if (node.is_null()) return Error();
    if constexpr (requires { DecodeScalar(node, out, where); }) {
      return DecodeScalar(node, out, where);
    } else if constexpr (std::is_same_v<T, List<typename T::value_type>>) {
      if (!node.is_array()) return Mismatch<T>(node, where);
      T list;
      list.reserve(node.size());
      for (const auto& element : node) {
        if (Error err = DecodeValue(element, list.emplace_back(), where)) return err;
      }
      out = std::move(list);
    } else {
      if (!node.is_object()) return Mismatch<T>(node, where);
      T map;
      for (const auto& [key, member] : node.items()) {
        typename T::mapped_type value{};
        if (Error err = DecodeValue(member, value, where)) return err;
        map[key] = std::move(value);
      }
      out = std::move(map);
    }
    return Error();
  }
}

// ---- Whole documents: a record, a list or map of records, an optional record, any JSON value.

template <class T>
JsonText ToJsonText(const T& value) {
  nlohmann::json out;
  if (Error err = EncodeInto(value, out)) return {"", err};
  return WriteJson(out);
}

// On failure `out` keeps its earlier content. A null document empties a list or map.
template <class T>
Error FromJsonText(std::string_view text, T& out) {
  JsonDocumentResult parsed = ParseJsonDocument(text);
  if (parsed.err) return parsed.err;
  if constexpr (Record<T>) {
    return out.DecodeFrom(parsed.document);
  } else {
    T value{};
    if (Error err = DecodeValue(parsed.document, value, DecodeLocation{})) return err;
    out = std::move(value);
    return Error();
  }
}

}  // namespace vandrel
