#include "commands/handler.hpp"

#include <string_view>

#include "utils/formats/clock.hpp"

namespace commands {

namespace {

// The text of a global flag as the running command sees it; `fallback` for a command outside the
// root's tree.
std::string flagText(const cli::Command& command, std::string_view name, std::string fallback) {
  const cli::Flag* flag = command.LookupFlag(name);
  return flag ? flag->value().String() : fallback;
}

}  // namespace

Env ProcessEnv(const cli::Command& command) {
  api::Session& session = api::ProcessSession();
  return Env{session.Store(),
             session,
             utils::WithClock(vandrel::Context(), utils::SystemClock()),
             flagText(command, "output", "table"),
             flagText(command, "access-key", ""),
             [&command] { command.PrintHelp(); }};
}

}  // namespace commands
