#pragma once
// How a command's handler meets the command line parser: the parser calls the adapter, which
// stores the positional arguments in the command's options (its flags are bound to them already),
// makes the process's environment with the command's help, and runs the handler. The handler's
// failure goes back to the entry point, which reports it.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "base/error.hpp"

namespace commands {

template <class Options>
using Run = vandrel::Error (*)(Env& env, const Options& options);

template <class Options>
using BindArgs = void (*)(Options& options, const cli::Command& command, const cli::Args& args);

// Stores the one positional argument (the command's Args check asks for exactly one) in `Member`.
template <class Options, std::string Options::*Member>
void BindArg(Options& options, const cli::Command&, const cli::Args& args) {
  options.*Member = args.at(0);
}

// The parser's run handler for `run` on `options`, which must outlive the command (commands and
// their options are module variables).
template <class Options>
cli::Handler Handle(Options& options, Run<Options> run, BindArgs<Options> bindArgs = nullptr) {
  return [&options, run, bindArgs](cli::Command& command, const cli::Args& args) {
    if (bindArgs) bindArgs(options, command, args);
    Env env = ProcessEnv();
    env.help = [&command] { command.PrintHelp(); };
    return run(env, options);
  };
}

}  // namespace commands
