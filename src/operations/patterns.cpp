/*
 * Each accessor keeps its pattern in a function-local static, so concurrent first calls build it
 * once.
 */
#include "operations/patterns.hpp"

namespace operations {

const re2::RE2& commitSHAPattern() {
  static const re2::RE2 pattern("^[0-9a-f]{7,40}$");
  return pattern;
}

// For "localhost:5000/team/api:1.2" the first group is "api" and the second "1.2".
const re2::RE2& engineImageLabelPattern() {
  static const re2::RE2 pattern(
      R"(^(?:(?:(?:localhost|[\w-]+(?:\.[\w-]+)+)(?::\d+)?|\w+:\d+)/)?/?(?:[a-z0-9]+(?:(?:[._]|__|-*)[a-z0-9]+)*/)*([a-z0-9-]+)(?::(\w[\w.-]{0,127})?|@)?$)");
  return pattern;
}

const re2::RE2& modePattern() {
  static const re2::RE2 pattern("^[0-7]{3,4}$");
  return pattern;
}

}  // namespace operations
