#pragma once
// Records of the platform's data model. A record is declared once, as a table of its fields in
// their order, in its own model_<record>.hpp:
//
//   #define VANDREL_USER_FIELDS(REQ, OPT)  (each line but the last ends in a backslash)
//     REQ(Uid, "uid", std::string)
//     REQ(Name, "name", std::string)
//     OPT(Email, "email", std::string)
//   VANDREL_RECORD(User, VANDREL_USER_FIELDS)
//
// and its codec is defined by the line VANDREL_RECORD_CODEC(User) in the records_<group>.cpp of its
// group of records. Each row is (Field, "json key", type); the types are std::string, bool,
// std::int32_t, float, Timestamp, AnyValue, another record, and List<T> / Map<T> of those. For
// every field F of type T the record then has:
//   F_            the member: T for a required field (std::optional<T> when T is a list or map,
//                 which may be absent even when required), std::optional<T> for an optional one;
//   Get<F>()      the value, or T's zero value when absent;
//   Get<F>Ok()    std::optional<T>: the value when present;
//   Set<F>(T)     stores the value (an optional field becomes present);
//   Has<F>()      optional fields only: whether the field is present;
// plus AdditionalProperties (the object's keys outside the table), ReadAsNull_ (the fields read
// as null, which a request body gives back as null), ToMap, MarshalJSON,
// UnmarshalJSON, DecodeFrom (one node of the document tree or of the fast reading, into a record of
// default value), ToFieldTree (for printers that walk fields in declared order) and VisitFields. The rules themselves live once, in json_codec.hpp.
// Members carry a "_" suffix because a field may share its name with a record type (a `Build`
// field of type `Build`), which a member of the bare name would hide.

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/result.hpp"
#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"
#include "vandrel/timestamp.hpp"

namespace vandrel {

class FastNode;

template <class T>
using List = std::vector<T>;
template <class T>
using Map = std::map<std::string, T>;
// Any JSON value, as decoded from the platform.
using AnyValue = nlohmann::json;
using AnyMap = Map<AnyValue>;

// One row of a record's field table, as handed to VisitFields' visitor.
struct FieldInfo {
  std::string_view name;  // the field's name, "RepoUrl"
  std::string_view key;   // its JSON key, "repo_url"
  bool required;
};

template <class T>
struct IsListOrMap : std::false_type {};
template <class T>
struct IsListOrMap<std::vector<T>> : std::true_type {};
template <class T>
struct IsListOrMap<std::map<std::string, T>> : std::true_type {};

template <class T, bool Required>
using FieldStorage = std::conditional_t<Required && !IsListOrMap<T>::value, T, std::optional<T>>;

template <class T>
const T& FieldValue(const T& value) {
  return value;
}
template <class T>
const T& FieldValue(const std::optional<T>& value) {
  static const T zero{};
  return value ? *value : zero;
}
template <class T>
std::optional<T> FieldValueOk(const T& value) {
  return value;
}
template <class T>
std::optional<T> FieldValueOk(const std::optional<T>& value) {
  return value;
}

// The declared fields, by index, that a record was read with as null, so that a request body can
// give them back as null (json_codec.hpp). How a record was read is not part of its value: records
// compare equal whatever their marks.
template <std::size_t N>
struct ReadNullMarks {
  std::bitset<N> fields;
  friend bool operator==(const ReadNullMarks&, const ReadNullMarks&) { return true; }
};

template <class T>
concept Record = requires(const T& r) {
  { T::kRecordName } -> std::convertible_to<std::string_view>;
  r.AdditionalProperties;
};

#define VANDREL_RECORD_MEMBER_REQ(F, K, ...) ::vandrel::FieldStorage<__VA_ARGS__, true> F##_{};
#define VANDREL_RECORD_MEMBER_OPT(F, K, ...) ::vandrel::FieldStorage<__VA_ARGS__, false> F##_{};

#define VANDREL_RECORD_ACCESSORS_REQ(F, K, ...)                                               \
  const __VA_ARGS__& Get##F() const { return ::vandrel::FieldValue(F##_); }                  \
  std::optional<__VA_ARGS__> Get##F##Ok() const { return ::vandrel::FieldValueOk(F##_); }    \
  void Set##F(__VA_ARGS__ value) { F##_ = std::move(value); }
#define VANDREL_RECORD_ACCESSORS_OPT(F, K, ...) \
  VANDREL_RECORD_ACCESSORS_REQ(F, K, __VA_ARGS__) bool Has##F() const { return F##_.has_value(); }

#define VANDREL_RECORD_COUNT(F, K, ...) +1

#define VANDREL_RECORD_VISIT_REQ(F, K, ...) visit(::vandrel::FieldInfo{#F, K, true}, F##_);
#define VANDREL_RECORD_VISIT_OPT(F, K, ...) visit(::vandrel::FieldInfo{#F, K, false}, F##_);

#define VANDREL_RECORD(Name, FIELDS)                                                          \
  struct Name {                                                                               \
    static constexpr std::string_view kRecordName = #Name;                                   \
    static constexpr std::size_t kFieldCount = 0 FIELDS(VANDREL_RECORD_COUNT, VANDREL_RECORD_COUNT); \
    FIELDS(VANDREL_RECORD_MEMBER_REQ, VANDREL_RECORD_MEMBER_OPT)                              \
    ::vandrel::AnyMap AdditionalProperties;                                                   \
    ::vandrel::ReadNullMarks<kFieldCount> ReadAsNull_;                                         \
                                                                                              \
    FIELDS(VANDREL_RECORD_ACCESSORS_REQ, VANDREL_RECORD_ACCESSORS_OPT)                        \
                                                                                              \
    /* Calls visit(FieldInfo, member) for every field in declared order. */                  \
    template <class V>                                                                        \
    void VisitFields(V&& visit) {                                                             \
      FIELDS(VANDREL_RECORD_VISIT_REQ, VANDREL_RECORD_VISIT_OPT)                              \
    }                                                                                         \
    template <class V>                                                                        \
    void VisitFields(V&& visit) const {                                                       \
      FIELDS(VANDREL_RECORD_VISIT_REQ, VANDREL_RECORD_VISIT_OPT)                              \
    }                                                                                         \
                                                                                              \
    /* Required fields always, optional ones when present, then the extra keys, which win. */ \
    ::vandrel::Result<nlohmann::json> ToMap() const;                                          \
    ::vandrel::Result<std::string> MarshalJSON() const;                                       \
    /* On failure the record keeps its earlier content. */                                    \
    ::vandrel::Error UnmarshalJSON(std::string_view data);                                    \
    /* Into a record of default value, which holds part of the node on failure. */           \
    ::vandrel::Error DecodeFrom(const ::vandrel::JsonDocument& node);                         \
    ::vandrel::Error DecodeFrom(const ::vandrel::FastNode& node);                             \
    /* The fields in declared order, for printers: under their JSON keys, absent optional  */ \
    /* ones left out, an absent required list or map as null, then the extra keys. */         \
    ::vandrel::Result<nlohmann::ordered_json> ToFieldTree() const;                            \
                                                                                              \
    friend bool operator==(const Name&, const Name&) = default;                               \
  };

// The definitions of a record's codec functions, once in a unit of the record's module.
#define VANDREL_RECORD_CODEC(Name)                                                                     \
  ::vandrel::Result<nlohmann::json> Name::ToMap() const {                                              \
    return ::vandrel::EncodeRecord<::vandrel::Result<nlohmann::json>>(*this);                          \
  }                                                                                                    \
  ::vandrel::Result<std::string> Name::MarshalJSON() const { return ::vandrel::ToJsonText(*this); }    \
  ::vandrel::Error Name::UnmarshalJSON(std::string_view data) { return ::vandrel::FromJsonText(data, *this); } \
  ::vandrel::Error Name::DecodeFrom(const ::vandrel::JsonDocument& node) {                             \
    return ::vandrel::DecodeRecord(node, *this);                                                       \
  }                                                                                                    \
  ::vandrel::Error Name::DecodeFrom(const ::vandrel::FastNode& node) { return ::vandrel::DecodeRecord(node, *this); } \
  ::vandrel::Result<nlohmann::ordered_json> Name::ToFieldTree() const {                                \
    return ::vandrel::EncodeRecord<::vandrel::Result<nlohmann::ordered_json>>(*this);                  \
  }

}  // namespace vandrel
