#pragma once
// Reading the members of a small JSON answer into plain fields: a missing or null member leaves
// the field as it is, a member of another type is an error, unknown members are ignored.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"

namespace api {

// The error of a member `key` whose `value` is of the wrong type.
vandrel::Error TypeMismatch(const std::string& key, const nlohmann::json& value);

namespace detail {
inline bool Holds(const nlohmann::json& v, const std::string*) { return v.is_string(); }
inline bool Holds(const nlohmann::json& v, const bool*) { return v.is_boolean(); }
inline bool Holds(const nlohmann::json& v, const std::int64_t*) { return v.is_number_integer(); }
inline bool Holds(const nlohmann::json& v, const std::int32_t*) {
  return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
}
template <class T>
bool Holds(const nlohmann::json& v, const std::vector<T>*) {
  if (!v.is_array()) return false;
  for (const auto& item : v) {
    if (!Holds(item, static_cast<const T*>(nullptr))) return false;
  }
  return true;
}
}  // namespace detail

template <class T>
vandrel::Error ReadField(const nlohmann::json& object, const std::string& key, T& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (!detail::Holds(*it, static_cast<const T*>(nullptr))) {
    return TypeMismatch(key, *it);
  }
  out = it->get<T>();
  return {};
}

// The whole text as one JSON object; anything else is an error.
vandrel::Error ParseObject(const std::string& text, nlohmann::json& out);

}  // namespace api
