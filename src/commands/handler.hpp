#pragma once
// What a command's handler is and how it meets the command line parser. A handler is a plain
// function `vandrel::Error run<Verb><Noun>(Env&, const <Noun>Options&)` that works only with the
// environment it is handed and its options, and returns its failure instead of ending the process;
// a test calls it with an environment of its own. The parser calls the adapter made by Handle,
// which stores the positional arguments in the command's options (its flags are bound to them
// already), makes the process's environment for the command, and runs the handler; the failure
// goes back to the entry point, which reports it.
//
// A handler prints through the message printers (src/message), which write to the process's
// message sinks: a test captures them, and `mcp serve` keeps them off standard output.

#include <functional>
#include <string>
#include <type_traits>

#include "api/session.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "cli/command.hpp"
#include "utils/settings/config_store.hpp"

namespace commands {

struct Env {
  utils::ConfigStore& store;
  api::Session& session;
  // The run's context: the handler's requests and waits are made with it, and time is read and
  // slept on the clock it carries (utils::ClockOf).
  vandrel::Context ctx;
  // The parse's results: the text of the global --output flag, for the raw printer, and of
  // --access-key.
  std::string output = "table";
  std::string accessKey;
  // Prints the running command's help (the missing-project report shows it); may be empty.
  std::function<void()> help;
};

// The environment of the running `command`: the process's store and its one session (made on
// first use), a context that nothing cancels (an interrupt ends the process, unless the command
// listens for it) with the system clock, the global flags as the parse left them, and the
// command's help.
Env ProcessEnv(const cli::Command& command);

template <class Options>
using Run = vandrel::Error (*)(Env& env, const Options& options);

// Where the positional arguments go: `&StageOptions::stage` takes the one argument (the command's
// Args check asks for exactly one; without one it is left empty), a `cli::Args` field takes all.
template <class Options>
class Positional {
 public:
  Positional() = default;
  Positional(std::string Options::*first) : first_(first) {}
  Positional(cli::Args Options::*all) : all_(all) {}

  void Store(Options& options, const cli::Args& args) const {
    if (first_) options.*first_ = args.empty() ? std::string() : args.front();
    if (all_) options.*all_ = args;
  }

 private:
  std::string Options::*first_ = nullptr;
  cli::Args Options::*all_ = nullptr;
};

// What the options hold of the parse beyond the flags' bound values and the arguments: whether a
// flag was given, a flag type's text, where "--" stood.
template <class Options>
using ReadParse = void (*)(Options& options, const cli::Command& command);

// The parser's run handler for `run` on `options`, which must outlive the command (commands and
// their options are module variables): `Handle(stageOptions, runDeleteStage, &StageOptions::stage)`.
template <class Options>
cli::Handler Handle(Options& options, Run<Options> run, std::type_identity_t<Positional<Options>> positional = {},
                    std::type_identity_t<ReadParse<Options>> readParse = nullptr) {
  return [&options, run, positional, readParse](cli::Command& command, const cli::Args& args) {
    positional.Store(options, args);
    if (readParse) readParse(options, command);
    Env env = ProcessEnv(command);
    return run(env, options);
  };
}

}  // namespace commands
