#pragma once
// Block-style YAML from a value tree, for the raw output. Keys keep the tree's order; a text that
// would read back as something else (true, 123, null, 1:20) is quoted, so every value parses back
// as what it is.

#include <string>

#include <nlohmann/json.hpp>

#include "vandrel/error.hpp"

namespace utils {

struct YamlText {
  std::string text;  // the document, ending with a line break
  vandrel::Error err;
};

// Whole numbers without a fraction, other numbers in their shortest round-trip form, big
// integers with all their digits, empty maps and lists as {} and [].
YamlText WriteYaml(const nlohmann::ordered_json& tree);

}  // namespace utils
