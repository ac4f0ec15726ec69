#pragma once
// The archived record that a restore names: the first whose name equals it byte for byte.

#include <optional>
#include <string>

#include "vandrel/record.hpp"

namespace commands::restore {

template <class T>
std::optional<T> ArchivedNamed(const std::optional<vandrel::List<T>>& archived, const std::string& name) {
  if (!archived) return std::nullopt;
  for (const T& item : *archived) {
    if (item.GetName() == name) return item;
  }
  return std::nullopt;
}

}  // namespace commands::restore
