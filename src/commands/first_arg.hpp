#pragma once
// The binding of a command's one positional argument (its Args check is ExactArgs{1}) to a field of its options:
// `Handle(options, run, FirstArg<&StageOptions::stage>)`.

#include <string>

#include "cli/command.hpp"

namespace commands {

template <class Options>
struct FirstArgOf;
template <class Options>
struct FirstArgOf<std::string Options::*> {
  using Type = Options;
};

template <auto Field>
void FirstArg(typename FirstArgOf<decltype(Field)>::Type& options, const cli::Command&, const cli::Args& args) {
  options.*Field = args.empty() ? std::string() : args.front();
}

}  // namespace commands
