#include "commands/handler.hpp"

#include "commands/root.hpp"

namespace commands {

Env ProcessEnv() { return Env{utils::Config(), api::ProcessSession(), utils::SystemClock(), Output.String(), {}}; }

}  // namespace commands
