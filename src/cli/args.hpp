#pragma once
// Positional-argument checks for CommandInfo::args. Any function of the same shape serves as a
// custom check.

#include <cstddef>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace cli {

class Command;

// The rule of a command that sets none: any words, except that the root of a tree refuses a first
// word that names none of its subcommands.
vandrel::Error DefaultArgs(const Command& command, const std::vector<std::string>& args);
vandrel::Error ArbitraryArgs(const Command& command, const std::vector<std::string>& args);
vandrel::Error NoArgs(const Command& command, const std::vector<std::string>& args);

struct ExactArgs {
  size_t n;
  vandrel::Error operator()(const Command& command, const std::vector<std::string>& args) const;
};
struct MinimumNArgs {
  size_t n;
  vandrel::Error operator()(const Command& command, const std::vector<std::string>& args) const;
};
struct RangeArgs {
  size_t min;
  size_t max;
  vandrel::Error operator()(const Command& command, const std::vector<std::string>& args) const;
};

}  // namespace cli
