#include "commands/env.hpp"

#include <iostream>

#include "commands/root.hpp"
#include "utils/formats/time.hpp"

namespace commands {

Env ProcessEnv() {
  return Env{std::cout, std::cerr, utils::Config(), api::ProcessSession(), [] { return utils::Now(); },
             Output.String(), {}};
}

}  // namespace commands
