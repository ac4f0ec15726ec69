#pragma once
// A project member's role.

#include <string>

#include "flags/choice.hpp"

namespace flags {

class Role : public Choice {
 public:
  Role() : Choice({"member", "owner"}, "must be one of 'member' or 'owner'") {}
  std::string Type() const { return "Role"; }
};

}  // namespace flags
