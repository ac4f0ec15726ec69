#pragma once

#include <string>

namespace tty {

// A console window size in character cells.
struct TerminalSize {
  int Width = 0;
  int Height = 0;

  bool operator==(const TerminalSize&) const = default;
};

// {"Width":w,"Height":h}, compact, keys in this order (the project's writer sorts keys, so this
// one small form is written here).
std::string ToJson(const TerminalSize& size);

}  // namespace tty
