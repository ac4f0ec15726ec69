/*
 * Fills Env by position, so the values must follow its field order; help starts empty.
 */
#include "commands/env.hpp"

#include <iostream>

#include "commands/root.hpp"
#include "utils/formats/clock.hpp"

namespace commands {

Env ProcessEnv() {
  return Env{std::cout, std::cerr, utils::Config(), api::ProcessSession(), utils::SystemClock(),
             Output.String(), {}};
}

}  // namespace commands
