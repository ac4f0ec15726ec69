#pragma once
// A record field that is always written and may be null: a result that reports "the build as
// last read" writes `null` when there was none, where an optional field would leave the key out.

#include <optional>
#include <utility>

namespace operations {

template <class T>
struct Nullable : std::optional<T> {
  Nullable() = default;
  using std::optional<T>::optional;
  using std::optional<T>::operator=;
  Nullable(std::optional<T> value) : std::optional<T>(std::move(value)) {}
};

}  // namespace operations
