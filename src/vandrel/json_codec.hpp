#pragma once
// The one set of rules by which every record, list and map of the data model is encoded and
// decoded (see record.hpp for how a record is declared).
//
// Encoding: required fields always (an absent list or map as null), optional fields only when
// present, then the extra keys, which replace a declared key of the same name; keys ascending.
// Decoding a record, from the document tree or the fast reading (json_fast.hpp) alike:
//   1. every required key must be present (null counts as present); else
//      "no value given for required property <key>", for the first missing key in table order;
//   2. each member, in document order, fills the field of the same key, or failing that of the
//      same key ignoring ASCII letter case; null leaves a field absent (optional fields, lists,
//      maps) or unchanged (required text, boolean, number, timestamp), while a record held whole
//      and every record element of a list decode even null through the record's own rules; an
//      optional timestamp whose text does not read stays absent (TimesLeftOut), so that one odd
//      time does not cost the whole answer;
//   3. the members whose key is not a declared key, spelled exactly, become the extra keys.
// FromJsonText reads fast and leaves to the document tree what the fast reading refuses.
// Decoding works on a fresh value: on failure the target keeps its earlier content. A field met
// under its exact key as null is noted in ReadAsNull_, so that a request body can give it back.

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "vandrel/json_fast.hpp"
#include "vandrel/record.hpp"
#include "vandrel/utils.hpp"

namespace vandrel {

// Where a value is decoded into, for error texts; empty for a whole document.
struct FieldPlace {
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

// Both readers' values, a node of the document tree or of the fast reading, are read through
// the same few functions, so that the decoding rules below are written once for both.
JsonKind KindOf(const JsonDocument& node);
inline JsonKind KindOf(const FastNode& node) { return node.Kind(); }
inline std::string_view StringOf(const JsonDocument& node) { return node.get_ref<const std::string&>(); }
inline std::string_view StringOf(const FastNode& node) { return node.String(); }
inline bool BoolOf(const JsonDocument& node) { return node.get<bool>(); }
inline bool BoolOf(const FastNode& node) { return node.Bool(); }
JsonNumber NumberOf(const JsonDocument& node);
inline JsonNumber NumberOf(const FastNode& node) { return node.Number(); }
inline std::size_t SizeOf(const JsonDocument& node) { return node.size(); }
inline std::size_t SizeOf(const FastNode& node) { return node.Size(); }
bool HasMember(const JsonDocument& node, std::string_view key);
inline bool HasMember(const FastNode& node, std::string_view key) { return node.HasMember(key); }
inline AnyValue AnyOf(const JsonDocument& node) { return ToJsonValue(node); }
inline AnyValue AnyOf(const FastNode& node) { return node.ToAnyValue(); }

// visit(key, value) for each member in document order while it returns true; false when stopped.
template <class F>
bool EachMember(const JsonDocument& node, F&& visit) {
  for (const auto& [key, value] : node.get_ref<const JsonDocument::object_t&>()) {
    if (!visit(std::string_view(key), value)) return false;
  }
  return true;
}
template <class F>
bool EachMember(const FastNode& node, F&& visit) {
  return node.VisitMembers(
      [](void* ctx, std::string_view key, const FastNode& value) {
        return (*static_cast<std::remove_reference_t<F>*>(ctx))(key, value);
      },
      &visit);
}
template <class F>
bool EachElement(const JsonDocument& node, F&& visit) {
  for (const auto& value : node) {
    if (!visit(value)) return false;
  }
  return true;
}
template <class F>
bool EachElement(const FastNode& node, F&& visit) {
  return node.VisitElements(
      [](void* ctx, const FastNode& value) { return (*static_cast<std::remove_reference_t<F>*>(ctx))(value); }, &visit);
}

std::string JsonKindName(JsonKind kind);
Error DecodeMismatch(const FieldPlace& where, const std::string& value, const std::string& type);
bool KeysEqualFold(std::string_view a, std::string_view b);

template <class T>
Error Mismatch(JsonKind kind, const FieldPlace& where) {
  return DecodeMismatch(where, JsonKindName(kind), TypeName<T>());
}

// The rules of the number and timestamp fields, on a value already known to be of the kind.
Error DecodeNumber(const JsonNumber& number, std::int32_t& out, const FieldPlace& where);
Error DecodeNumber(const JsonNumber& number, float& out, const FieldPlace& where);
Error DecodeTimestamp(std::string_view text, Timestamp& out);

// Collects, while it lives, why the decodings on its thread left an optional timestamp out; the
// innermost one in scope collects. Without one a time is left out all the same, unreported.
class TimesLeftOut {
 public:
  TimesLeftOut();
  ~TimesLeftOut();
  TimesLeftOut(const TimesLeftOut&) = delete;
  TimesLeftOut& operator=(const TimesLeftOut&) = delete;

  // "field Build.build_ts left out: parsing time ..." for each, in the order met.
  std::vector<std::string> Take() { return std::move(notes_); }
  static void Note(const FieldPlace& where, const Error& err);

 private:
  std::vector<std::string> notes_;
  TimesLeftOut* outer_;
};

// The scalar field types; null is handled by the caller.
template <class Node, class T>
  requires std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
           std::is_same_v<T, float> || std::is_same_v<T, Timestamp>
Error DecodeScalar(const Node& node, T& out, const FieldPlace& where) {
  JsonKind kind = KindOf(node);
  if constexpr (std::is_same_v<T, std::string>) {
    if (kind != JsonKind::String) return Mismatch<T>(kind, where);
    out = StringOf(node);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (kind != JsonKind::Bool) return Mismatch<T>(kind, where);
    out = BoolOf(node);
  } else if constexpr (std::is_same_v<T, Timestamp>) {
    if (kind != JsonKind::String) return Mismatch<T>(kind, where);
    return DecodeTimestamp(StringOf(node), out);
  } else {
    if (kind != JsonKind::Number) return Mismatch<T>(kind, where);
    return DecodeNumber(NumberOf(node), out, where);
  }
  return Error();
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
    Result<std::string> text = value.Format();
    if (text.err) return text.err;
    out = std::move(text.value);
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

// Result is Result<nlohmann::json> (ToMap) or Result<nlohmann::ordered_json> (ToFieldTree).
template <class Result, Record R>
Result EncodeRecord(const R& record) {
  Result result;
  result.err = EncodeRecordInto(record, result.value);
  if (result.err) result.value = {};
  return result;
}

// ---- Encoding straight to JSON text: the same bytes as encoding into a value and writing it,
// without building the value.

// How a declared field that the record was read with as null, and that still holds what null
// decoded to, is written: by the field's rules (left out, or the zero value of a required field),
// as output is; or as null, as a request body gives back to the platform what it sent.
enum class ReadNulls { ByFieldRules, AsNull };

template <class T>
Error AppendJsonOf(const T& value, std::string& out, ReadNulls nulls = ReadNulls::ByFieldRules);

// A record's declared keys in table order.
template <Record R>
const std::array<std::string_view, R::kFieldCount>& FieldKeys() {
  static const std::array<std::string_view, R::kFieldCount> keys = [] {
    std::array<std::string_view, R::kFieldCount> table{};
    std::size_t n = 0;
    R().VisitFields([&](const FieldInfo& field, const auto&) { table[n++] = field.key; });
    return table;
  }();
  return keys;
}

// A record's declared keys in ascending byte order, as indices into its field table.
template <Record R>
const std::array<std::size_t, R::kFieldCount>& SortedFieldOrder() {
  static const std::array<std::size_t, R::kFieldCount> order = [] {
    const std::array<std::string_view, R::kFieldCount>& keys = FieldKeys<R>();
    std::array<std::size_t, R::kFieldCount> sorted{};
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return sorted;
  }();
  return order;
}

// Whether a field read as null still holds what null decoded to: absent, or the untouched zero of
// a required scalar. A record held whole and an AnyValue are written by their own rules.
template <class M>
bool StillReadNull(const M& member) {
  if constexpr (requires { member.has_value(); }) {
    return !member.has_value();
  } else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, bool> || std::is_same_v<M, std::int32_t> ||
                       std::is_same_v<M, float> || std::is_same_v<M, Timestamp>) {
    return member == M{};
  } else {
    return false;
  }
}

template <Record R>
Error AppendRecordJson(const R& record, std::string& out, ReadNulls nulls) {
  struct Entry {
    std::string_view key;
    bool present = false;
    bool asNull = false;
    const void* member = nullptr;
    Error (*append)(const void* member, std::string& out, ReadNulls nulls) = nullptr;
    // The encoding errors alone, for a field whose key an extra key replaces.
    Error (*check)(const void* member) = nullptr;
  };
  std::array<Entry, R::kFieldCount> entries{};
  std::size_t n = 0;
  const bool giveNulls = nulls == ReadNulls::AsNull && record.ReadAsNull_.fields.any();
  record.VisitFields([&](const FieldInfo& field, const auto& member) {
    using M = std::remove_cvref_t<decltype(member)>;
    bool asNull = giveNulls && record.ReadAsNull_.fields.test(n) && StillReadNull(member);
    entries[n++] = Entry{
        field.key, field.required || !IsNil(member) || asNull, asNull, &member,
        [](const void* m, std::string& text, ReadNulls inner) {
          return AppendJsonOf(*static_cast<const M*>(m), text, inner);
        },
        [](const void* m) {
          nlohmann::json scratch;
          return EncodeInto(*static_cast<const M*>(m), scratch);
        }};
  });
  out += '{';
  bool first = true;
  auto key = [&](std::string_view name) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(name, out);
    out += ':';
  };
  auto extra = record.AdditionalProperties.begin();
  const auto extraEnd = record.AdditionalProperties.end();
  for (std::size_t index : SortedFieldOrder<R>()) {
    const Entry& entry = entries[index];
    if (!entry.present) continue;
    for (; extra != extraEnd && std::string_view(extra->first) < entry.key; ++extra) {
      key(extra->first);
      if (Error err = AppendJson(extra->second, out)) return err;
    }
    if (extra != extraEnd && extra->first == entry.key) {
      if (Error err = entry.check(entry.member)) return err;
      continue;
    }
    key(entry.key);
    if (entry.asNull) {
      out += "null";
      continue;
    }
    if (Error err = entry.append(entry.member, out, nulls)) return err;
  }
  for (; extra != extraEnd; ++extra) {
    key(extra->first);
    if (Error err = AppendJson(extra->second, out)) return err;
  }
  out += '}';
  return Error();
}

template <class T>
Error AppendJsonOf(const T& value, std::string& out, ReadNulls nulls) {
  if constexpr (Record<T>) {
    return AppendRecordJson(value, out, nulls);
  } else if constexpr (std::is_same_v<T, std::string>) {
    AppendJsonString(value, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    AppendJsonInteger(std::int64_t{value}, out);
  } else if constexpr (std::is_same_v<T, float>) {
    return AppendJsonFloat(FloatAsDouble(value), out);
  } else if constexpr (std::is_same_v<T, Timestamp>) {
    Result<std::string> text = value.Format();
    if (text.err) return text.err;
    AppendJsonString(text.value, out);
  } else if constexpr (std::is_same_v<T, AnyValue>) {
    return AppendJson(value, out);
  } else if constexpr (IsListOrMap<T>::value) {
    constexpr bool kList = std::is_same_v<T, List<typename T::value_type>>;
    out += kList ? '[' : '{';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ',';
      first = false;
      if constexpr (kList) {
        if (Error err = AppendJsonOf(element, out, nulls)) return err;
      } else {
        AppendJsonString(element.first, out);
        out += ':';
        if (Error err = AppendJsonOf(element.second, out, nulls)) return err;
      }
    }
    out += kList ? ']' : '}';
  } else if constexpr (requires { value.has_value(); }) {
    if (!value) {
      out += "null";
      return Error();
    }
    return AppendJsonOf(*value, out, nulls);
  } else {
    return AppendJson(nlohmann::json(value), out);
  }
  return Error();
}

// ---- Decoding, from either reader's nodes.

template <class Node, class T>
Error DecodeValue(const Node& node, T& out, const FieldPlace& where);

// Decodes into `out` as it stands, a record of default value: on failure it holds part of the
// object, so a caller that must keep earlier content decodes into a fresh record and moves it.
template <class Node, Record R>
Error DecodeRecord(const Node& node, R& out) {
  JsonKind kind = KindOf(node);
  if (kind != JsonKind::Object && kind != JsonKind::Null) return Mismatch<R>(kind, FieldPlace{});
  // A required field counts as given only under its exact key. `given(i, field)` says whether
  // field i is; the first required field in declared order that is not makes the error.
  auto missingRequired = [&out](auto given) {
    Error missing;
    std::size_t at = 0;
    out.VisitFields([&](const FieldInfo& field, const auto&) {
      if (!missing && field.required && !given(at, field)) {
        missing = NewError("no value given for required property " + std::string(field.key));
      }
      ++at;
    });
    return missing;
  };
  if (kind == JsonKind::Null) return missingRequired([](std::size_t, const FieldInfo&) { return false; });
  // Fields and extra keys in one walk: an extra key is only kept once every member has decoded,
  // since a failure discards the record whole. The walk also notes the fields met by their exact key.
  constexpr std::size_t kCount = R::kFieldCount;
  const std::array<std::string_view, kCount>& keys = FieldKeys<R>();
  std::bitset<kCount> exact;
  // The search starts after the last match, so that keys sent in the table's order are each found
  // at the first try; it goes round the table once.
  std::size_t next = 0;
  Error err;
  EachMember(node, [&](std::string_view key, const Node& value) {
    std::size_t index = kCount;
    for (std::size_t n = 0, i = next; n < kCount; ++n, i = i + 1 == kCount ? 0 : i + 1) {
      if (keys[i] == key) {
        index = i;
        break;
      }
    }
    const bool declared = index < kCount;
    if (declared) {
      exact.set(index);
      out.ReadAsNull_.fields.set(index, KindOf(value) == JsonKind::Null);
    } else {
      for (index = 0; index < kCount && !KeysEqualFold(keys[index], key); ++index) {
      }
    }
    if (index < kCount) {
      next = index + 1 == kCount ? 0 : index + 1;
      std::size_t at = 0;
      out.VisitFields([&](const FieldInfo& field, auto& member) {
        if (at++ == index) err = DecodeValue(value, member, FieldPlace{R::kRecordName, field.key});
      });
    }
    if (err) return false;
    if (!declared) out.AdditionalProperties[std::string(key)] = AnyOf(value);
    return true;
  });
  // A missing required field outranks a member that failed to decode; the walk stopped at that
  // member, so the object is asked for the keys themselves.
  if (err) {
    Error missing = missingRequired([&](std::size_t, const FieldInfo& field) { return HasMember(node, field.key); });
    return missing ? missing : err;
  }
  return missingRequired([&](std::size_t i, const FieldInfo&) { return exact.test(i); });
}

template <class Node, class T>
Error DecodeValue(const Node& node, T& out, const FieldPlace& where) {
  JsonKind kind = KindOf(node);
  if constexpr (Record<T>) {
    T fresh;
    if (Error err = fresh.DecodeFrom(node)) return err;
    out = std::move(fresh);
    return Error();
  } else if constexpr (std::is_same_v<T, AnyValue>) {
    out = AnyOf(node);
    return Error();
  } else if constexpr (requires { out.has_value(); }) {
    if (kind == JsonKind::Null) {
      out.reset();
      return Error();
    }
    typename T::value_type value{};
    if (Error err = DecodeValue(node, value, where)) {
      if constexpr (std::is_same_v<typename T::value_type, Timestamp>) {
        if (kind == JsonKind::String) {
          TimesLeftOut::Note(where, err);
          out.reset();
          return Error();
        }
      }
      return err;
    }
    out = std::move(value);
    return Error();
  } else {
    if (kind == JsonKind::Null) return Error();
    if constexpr (requires { DecodeScalar(node, out, where); }) {
      return DecodeScalar(node, out, where);
    } else if constexpr (std::is_same_v<T, List<typename T::value_type>>) {
      if (kind != JsonKind::Array) return Mismatch<T>(kind, where);
      T list;
      list.reserve(SizeOf(node));
      Error err;
      EachElement(node, [&](const Node& element) {
        // A record element is fresh, and a failure discards the list, so it decodes in place.
        if constexpr (Record<typename T::value_type>) err = list.emplace_back().DecodeFrom(element);
        else err = DecodeValue(element, list.emplace_back(), where);
        return !err;
      });
      if (err) return err;
      out = std::move(list);
    } else {
      if (kind != JsonKind::Object) return Mismatch<T>(kind, where);
      T map;
      Error err;
      EachMember(node, [&](std::string_view key, const Node& member) {
        typename T::mapped_type value{};
        err = DecodeValue(member, value, where);
        if (!err) map[std::string(key)] = std::move(value);
        return !err;
      });
      if (err) return err;
      out = std::move(map);
    }
    return Error();
  }
}

// ---- Whole documents: a record, a list or map of records, an optional record, any JSON value.

template <class T>
Result<std::string> ToJsonText(const T& value, ReadNulls nulls = ReadNulls::ByFieldRules) {
  std::string text;
  if (!AppendJsonOf(value, text, nulls)) return {std::move(text), Error()};
  // Written straight, a failure is met in key order; through a value, the encoding failures come
  // first, in field order. The value's way decides which failure is reported.
  nlohmann::json out;
  if (Error err = EncodeInto(value, out)) return {"", err};
  return WriteJson(out);
}

// On failure `out` keeps its earlier content. A null document empties a list or map.
template <class Node, class T>
Error DecodeDocument(const Node& root, T& out) {
  T value{};
  Error err;
  if constexpr (Record<T>) err = value.DecodeFrom(root);
  else err = DecodeValue(root, value, FieldPlace{});
  if (err) return err;
  out = std::move(value);
  return Error();
}

// Through the document tree; what the records pass through keeps the text of its numbers.
template <class T>
Error FromJsonTree(std::string_view text, T& out) {
  Result<JsonDocument> parsed = ParseJsonDocument(text, NumberReading::AsWritten);
  if (parsed.err) return parsed.err;
  return DecodeDocument(parsed.value, out);
}

// Through the fast reading; nothing when it leaves the text to the document tree. `spare` as for
// ParseFast.
template <class T>
std::optional<Error> FromJsonFast(std::string_view text, T& out, std::size_t spare = 0) {
  FastDocument document = ParseFast(text, spare);
  if (!document.Parsed()) return std::nullopt;
  Error err = DecodeDocument(document.Root(), out);
  if (!err && !FastReadKeptNumbers(text)) {
    // Read again where the numbers keep their text; should that fail, the fast reading stands.
    // What it leaves out the fast reading has told already.
    TimesLeftOut again;
    T exact{};
    if (!FromJsonTree(text, exact)) out = std::move(exact);
  }
  return err;
}

template <class T>
Error FromJsonText(std::string_view text, T& out, std::size_t spare = 0) {
  if (std::optional<Error> fast = FromJsonFast(text, out, spare)) return *fast;
  return FromJsonTree(text, out);
}

}  // namespace vandrel
