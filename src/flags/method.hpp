#pragma once
// The HTTP method of a raw request.

#include <string>

#include "flags/choice.hpp"

namespace flags {

class Method : public Choice {
 public:
  Method() : Choice({"GET", "POST", "PUT", "DELETE", "HEAD", "PATCH", "OPTIONS"}, "must be one of 'GET', 'POST', 'PUT', 'DELETE', 'HEAD', 'PATCH' or 'OPTIONS'") {}
  std::string Type() const { return "Method"; }
};

}  // namespace flags
