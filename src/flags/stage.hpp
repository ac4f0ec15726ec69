#pragma once
// The type of a stage. Its help placeholder is "StageType": "Stage" alone would read as a stage's name.

#include <string>

#include "flags/choice.hpp"

namespace flags {

class Stage : public Choice {
 public:
  Stage() : Choice({"dev", "qa", "prod"}, "must be one of 'dev', 'qa' or 'prod'") {}
  std::string Type() const { return "StageType"; }
};

}  // namespace flags
