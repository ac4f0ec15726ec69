#pragma once
// A value or the error that kept it from being made. When `err` is set, `value` is as default-made
// and means nothing; a result whose value may also be absent without an error holds an optional.

#include "base/error.hpp"

namespace vandrel {

template <class T>
struct [[nodiscard]] Result {
  T value{};
  Error err;
};

}  // namespace vandrel
