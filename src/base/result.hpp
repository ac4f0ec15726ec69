#pragma once
// A value or the error that kept it from being made. The value is absent whenever the error is set,
// and may be absent without an error too (an answer without a body), which callers must allow for.

#include <optional>

#include "base/error.hpp"

namespace vandrel {

template <class T>
struct [[nodiscard]] Result {
  std::optional<T> value;
  Error err;
};

}  // namespace vandrel
