/*
 * Gives fixed answers off Windows, without asking the system anything.
 */
#include "tty/console_host.hpp"

namespace tty {

std::string DetermineShell() { return "unknown"; }

bool StartedFromDesktop() { return false; }

}  // namespace tty
