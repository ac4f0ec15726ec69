#pragma once
// What a terminal shows of coloured output once its colours are taken away.

#include <string>

namespace support {

// `text` without its colour sequences (ESC "[" digits and ";" "m").
inline std::string WithoutColours(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\x1b[") == 0) {
      std::size_t end = text.find_first_not_of("0123456789;", i + 2);
      if (end != std::string::npos && text[end] == 'm') {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace support
