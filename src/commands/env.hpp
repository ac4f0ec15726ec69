#pragma once
// What a command handler works with, handed to it rather than reached for: the streams, the
// configuration store, the API session, the clock, the raw output type and the running command's
// help. A handler is a plain function `vandrel::Error run<Verb><Noun>(Env&, const <Noun>Options&)`
// that a test calls with an environment of its own.
//
// The message printers (src/message) write to the process's message sinks, which a test captures;
// `out` and `err` are the streams of the command line parser's help and usage texts.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "api/session.hpp"
#include "utils/formats/clock.hpp"
#include "utils/settings/config_store.hpp"

namespace commands {

struct Env {
  std::ostream& out;
  std::ostream& err;
  utils::ConfigStore& store;
  api::Session& session;
  std::shared_ptr<const utils::Clock> clock;
  // The text of the global --output flag, for the raw printer.
  std::string output = "table";
  // Prints the running command's help (the missing-project report shows it); may be empty.
  std::function<void()> help;
};

// The process's environment: standard streams, the process's store and its one session (made on
// first use), the system clock, and the --output flag of this run.
Env ProcessEnv();

}  // namespace commands
