#pragma once
// IsNil: whether a value is "no value at all". Optional values, pointers and functions are nil
// when empty, a JSON value when it is null, a fixed-size array when every element is zero.
// Everything else is a value, also when empty or zero: an empty text, 0, false, an empty list
// that was set, a record.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace vandrel {

template <class T>
bool IsNil(const T&) {
  return false;
}
inline bool IsNil(std::nullptr_t) { return true; }
template <class T>
bool IsNil(const std::optional<T>& value) {
  return !value.has_value();
}
template <class T>
bool IsNil(T* value) {
  return value == nullptr;
}
template <class T>
bool IsNil(const std::shared_ptr<T>& value) {
  return value == nullptr;
}
template <class T>
bool IsNil(const std::unique_ptr<T>& value) {
  return value == nullptr;
}
template <class F>
bool IsNil(const std::function<F>& value) {
  return !value;
}
inline bool IsNil(const nlohmann::json& value) { return value.is_null(); }
template <class T, std::size_t N>
bool IsNil(const std::array<T, N>& value) {
  for (const T& element : value) {
    if (!(element == T{})) return false;
  }
  return true;
}

}  // namespace vandrel
