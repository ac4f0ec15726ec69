/*
 * Writes a terminal size as JSON, such as {"Width":80,"Height":24}.
 */
#include "tty/terminal_size.hpp"

namespace tty {

std::string ToJson(const TerminalSize& size) {
  return "{\"Width\":" + std::to_string(size.Width) + ",\"Height\":" + std::to_string(size.Height) + "}";
}

}  // namespace tty
