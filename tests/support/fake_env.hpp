#pragma once
// An environment for code that takes its variables through a lookup function: only the given
// names are defined.

#include <functional>
#include <map>
#include <string>

namespace support {

inline std::function<std::string(const std::string&)> FakeEnv(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) {
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  };
}

}  // namespace support
